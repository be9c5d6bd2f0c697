// Default data of the scam, phishing, Safe SMS and e-mail security routes: policies, recent
// verdicts (newest first) and the lure words the evaluators score.

const minutesAgo = (now, minutes) => new Date(now - minutes * 60_000).toISOString();

/** The model block of a scored verdict; without an external score the decision fell back. */
export function mlBlock({ version, heuristic, external, final, confidence, token, labels, generatedAt }) {
  return {
    model_version: version,
    heuristic_score: heuristic,
    external_model_score: external,
    final_score: final,
    confidence,
    feedback_token: token,
    explanations: labels.map((label) => ({ label })),
    fallback_mode: external === null ? "local_heuristics_only" : "none",
    provider: external === null ? null : "rampart-ml",
    generated_at: generatedAt,
  };
}

export const scamPolicy = () => ({
  version: 4,
  policy: {
    surfaces: ["web", "email", "sms", "chat", "voice", "app", "sms"],
    submission_limits: { max_submissions_per_window: 30, window_minutes: 10 },
  },
});

export function sampleScamAssessments(now) {
  return [
    {
      id: "scam-as-3102",
      surface: "sms",
      verdict: "suspicious",
      recommended_action: "challenge",
      risk_score: 62,
      created_at: minutesAgo(now, 18),
      ml: mlBlock({
        version: "scam-xfmr-1.8",
        heuristic: 58,
        external: 66,
        final: 62,
        confidence: 74,
        token: "fbk-scam-3102",
        labels: ["Parcel fee request with a shortened link.", "Sender is not in the contact list."],
        generatedAt: minutesAgo(now, 18),
      }),
    },
    {
      id: "scam-as-3101",
      surface: "web",
      verdict: "scam",
      recommended_action: "block",
      risk_score: 91,
      incident_id: "inc-scam-204",
      created_at: minutesAgo(now, 140),
    },
    {
      id: "scam-as-3100",
      surface: "email",
      verdict: "clean",
      recommended_action: "allow",
      risk_score: 7,
      created_at: minutesAgo(now, 600),
    },
  ];
}

export const phishingPolicy = () => ({
  surfaces: ["web", "email", "chat"],
  runtime: { evaluator_version: "phish-eval-2026.03" },
});

export function samplePhishingAssessments(now) {
  return [
    {
      id: "phish-as-5202",
      message_id: "msg-48213",
      surface: "email",
      verdict: "phishing",
      action: "block",
      risk_score: 93,
      confidence: 90,
      reasons: ["Look-alike sender domain.", "Credential form behind the link text."],
      top_signals: [{ detail: "Sender domain registered two days ago." }],
      incident_id: "inc-phish-311",
      created_at: minutesAgo(now, 35),
      ml: mlBlock({
        version: "phish-gbdt-2026.02",
        heuristic: 88,
        external: 97,
        final: 95,
        confidence: 91,
        token: "fbk-phish-5202",
        labels: ["Sender domain was registered two days ago.", "Payroll portal impersonation."],
        generatedAt: minutesAgo(now, 35),
      }),
    },
    {
      id: "phish-as-5201",
      surface: "chat",
      verdict: "allow",
      action: "allow",
      risk_score: 12,
      confidence: 81,
      reasons: [],
      top_signals: [],
      created_at: minutesAgo(now, 300),
    },
  ];
}

export const safeSmsPolicy = () => ({
  policy: {
    enabled: true,
    mode: "prevent",
    supports_platforms: ["ios", "android"],
    max_urls_per_message: 20,
    incident_auto_create_on: ["malicious"],
    actions: { clean: "allow", suspicious: "warn", malicious: "block" },
    entitlement: { web_reputation_enabled: true, scam_protection_enabled: true },
  },
  pipeline: ["url_reputation", "otp_lure_heuristics", "sender_reputation", "incident_policy"],
});

export function sampleSmsEvents(now) {
  return [
    {
      id: "sms-ev-7001",
      device_id: "iphone-family-01",
      platform: "ios",
      sender_handle: "+1 202 555 0147",
      sender_display_name: "Parcel Desk",
      message_preview: "Your parcel is held. Pay the 1.99 fee at the link to release it.",
      received_at: minutesAgo(now, 50),
      created_at: minutesAgo(now, 49),
      assessment: {
        verdict: "suspicious",
        recommended_action: "warn",
        risk_score: 64,
        reasons: ["Delivery-fee lure with a shortened link."],
        categories: ["delivery_scam"],
        confidence: 77,
      },
    },
    {
      id: "sms-ev-7000",
      device_id: "pixel-work-02",
      platform: "android",
      sender_handle: "+1 202 555 0199",
      message_preview: "Team lunch moved to 1pm.",
      // Only its creation time: the agent had no delivery time for it.
      created_at: minutesAgo(now, 400),
      assessment: {
        verdict: "clean",
        recommended_action: "allow",
        risk_score: 3,
        reasons: [],
        categories: [],
        confidence: 95,
      },
    },
  ];
}

export const emailSecurityPolicy = () => ({
  controls: { spoofing_checks: ["spf", "dkim", "dmarc", "display_name_impersonation", "reply_to_mismatch"] },
  entitlement: { antivirus_tier: "premium", web_reputation_enabled: true },
});

export function sampleEmailAssessments(now) {
  return [
    {
      id: "mail-as-9102",
      message_id: "<invoice-2291@vendor-billing.net>",
      direction: "inbound",
      verdict: "suspicious",
      risk_score: 58,
      confidence: 72,
      reasons: ["Reply-To differs from the sender's domain."],
      created_at: minutesAgo(now, 75),
      signal_breakdown: [{ signal_id: "reply_to_mismatch", evidence: "billing@vendor-payments.co", points: 22 }],
    },
    {
      id: "mail-as-9101",
      direction: "outbound",
      verdict: "clean",
      risk_score: 4,
      confidence: 96,
      created_at: minutesAgo(now, 500),
    },
  ];
}

/** Words of pressure and secrecy that lures use, in every evaluator. */
export const lureWords = ["urgent", "immediately", "confidential", "suspension", "verify", "gift card", "gift cards"];

/** Host names imitating a brand with digits or doubled letters. */
export const lookAlikePattern = /(rnicrosoft|payro11|paypa1|app1e|-verify\.|-login\.|secure-bank)/i;
