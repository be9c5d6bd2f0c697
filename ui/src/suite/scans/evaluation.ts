// The live anti-malware evaluation: its form's fields and first values, the checks run before
// anything is sent, and what the agent's verdict writes.
import type { AntiMalwareEvaluationRequest } from "../../contracts/suite/scans";
import type { Json } from "../../contracts/suite/shared";
import { member } from "../../frame/text";
import { logActivity, renderSuite, suiteApi } from "../frame";
import { suiteState } from "../state";
import { refreshAntiMalwareState } from "./antivirus";
import { malwareFamilyLabel, riskScoreText, verdictLabel } from "./labels";

export const evaluationFieldIds = {
  deviceId: "suite-anti-malware-device-id",
  scanMode: "suite-anti-malware-scan-mode",
  artifactType: "suite-anti-malware-artifact-type",
  reputation: "suite-anti-malware-artifact-reputation",
  name: "suite-anti-malware-artifact-name",
  size: "suite-anti-malware-artifact-size",
  sha256: "suite-anti-malware-artifact-sha",
  massModifications: "suite-anti-malware-mass-mods",
  outbound: "suite-anti-malware-outbound",
  dnsEntropy: "suite-anti-malware-dns-entropy",
} as const;

/** The behaviour check boxes in the order they are sent, with their labels and first states. */
export const behaviorFlags = [
  ["unsigned_binary", "suite-anti-malware-unsigned-binary", "Unsigned binary", true],
  ["persistence_mechanism", "suite-anti-malware-persistence", "Persistence mechanism", true],
  ["credential_access", "suite-anti-malware-credential-access", "Credential access", false],
  ["privilege_escalation", "suite-anti-malware-privilege-escalation", "Privilege escalation", false],
  ["defense_evasion", "suite-anti-malware-defense-evasion", "Defense evasion", true],
  ["c2_beaconing", "suite-anti-malware-c2", "C2 beaconing", true],
  ["crypto_mining_activity", "suite-anti-malware-crypto-mining", "Crypto mining", false],
] as const;

export function antiMalwareIdempotencyKey(): string {
  const uuid = typeof crypto !== "undefined" && typeof crypto.randomUUID === "function" ? crypto.randomUUID() : null;
  return `desktop-anti-malware-${uuid ?? Date.now()}`;
}

function fieldValue(id: string): string {
  const field = document.getElementById(id);
  return field instanceof HTMLInputElement || field instanceof HTMLSelectElement ? field.value : "";
}

function isChecked(id: string): boolean {
  const field = document.getElementById(id);
  return field instanceof HTMLInputElement && field.checked;
}

/** An empty field counts as 0. */
const signal = (id: string) => Number(fieldValue(id).trim());

function rejectEvaluation(message: string): void {
  suiteState.antiMalwareMessage = message;
  renderSuite();
}

export async function submitAntiMalwareEvaluation(): Promise<void> {
  const sha256 = fieldValue(evaluationFieldIds.sha256).trim().toLowerCase();
  if (!/^[0-9a-f]{64}$/.test(sha256))
    return rejectEvaluation("Artifact SHA256 must be a 64-character hexadecimal digest.");
  const size = Number.parseInt(fieldValue(evaluationFieldIds.size).trim(), 10);
  if (!Number.isFinite(size) || size < 0) return rejectEvaluation("Artifact size must be a non-negative integer.");
  const massModifications = signal(evaluationFieldIds.massModifications);
  const outbound = signal(evaluationFieldIds.outbound);
  const dnsEntropy = signal(evaluationFieldIds.dnsEntropy);
  if (![massModifications, outbound, dnsEntropy].every(Number.isFinite))
    return rejectEvaluation("Behavior signal values must be numeric before anti-malware evaluation can run.");

  const behavior: Json = Object.fromEntries(behaviorFlags.map(([key, id]) => [key, isChecked(id)]));
  Object.assign(behavior, {
    mass_file_modifications: massModifications,
    outbound_connection_count: outbound,
    dns_entropy_score: dnsEntropy,
  });
  const request: AntiMalwareEvaluationRequest = {
    device_id: fieldValue(evaluationFieldIds.deviceId).trim() || "desktop-primary",
    idempotency_key: antiMalwareIdempotencyKey(),
    scan_mode: fieldValue(evaluationFieldIds.scanMode),
    artifact: {
      type: fieldValue(evaluationFieldIds.artifactType),
      sha256,
      name: fieldValue(evaluationFieldIds.name).trim() || "desktop-artifact.bin",
      size_bytes: size,
      reputation: fieldValue(evaluationFieldIds.reputation),
    },
    behavior,
    telemetry: { submitted_from: "desktop_suite", surface: "security_antivirus" },
  };

  suiteState.antiMalwareEvaluating = true;
  renderSuite();
  try {
    if (!suiteApi.evaluateAntiMalware) throw new Error("Anti-malware evaluation is not available.");
    const reply = await suiteApi.evaluateAntiMalware(request);
    suiteState.antiMalwareLatestEvaluation = typeof reply === "object" && reply !== null ? (reply as Json) : null;
    const replay = member(reply, "idempotent_replay") === true;
    await refreshAntiMalwareState(
      replay ? "Anti-malware returned an idempotent replay for this artifact." : "Anti-malware evaluation created.",
    );
    const assessment = member(reply, "assessment");
    const verdict = member(assessment, "verdict");
    logActivity(
      replay ? "Anti-malware replay returned" : "Anti-malware evaluation completed",
      `${verdictLabel(verdict)} ${malwareFamilyLabel(member(assessment, "malware_family"))} verdict at ${riskScoreText(member(assessment, "risk_score"))}% risk.`,
      verdict === "clean" ? "success" : "warn",
      "security-antivirus",
    );
  } catch {
    suiteState.antiMalwareMessage = "Anti-malware could not finish that check. Check your connection and try again.";
  } finally {
    suiteState.antiMalwareEvaluating = false;
    renderSuite();
  }
}
