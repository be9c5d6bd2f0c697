// The Smart Firewall page. Its lists come back from storage after a restart, so every row is read
// member by member.
import type { PageState, SuiteView } from "../../contracts/suite";
import { numberOf, recordsOf, textOf, type Json } from "../../frame/json-fields";
import { actionButtonHtml, escapeHtml } from "../helpers";
import {
  badge,
  emptyCard,
  isNotCurrent,
  listCard,
  listRow,
  mutedRow,
  notCurrentClass,
  notCurrentPill,
  pageHead,
  pill,
  postureCard,
} from "../page-parts";
import { firewallModeDescription, firewallModeLabel, nextFirewallMode } from "./modes";

const enabledWord = (on: boolean) => (on ? "enabled" : "disabled");

function controlRow(title: string, text: string, button: string): string {
  return listRow(title, [text], button);
}

function policyControls(state: PageState): string {
  const syncing = state.smartFirewallSyncing;
  const next = firewallModeLabel(nextFirewallMode(state.smartFirewallMode));
  const onOff = (on: boolean) => (on ? "Disable" : "Enable");
  return listCard(
    "Policy controls",
    "Current desktop defaults",
    controlRow(
      "Mode",
      firewallModeDescription(state.smartFirewallMode),
      actionButtonHtml("firewall-cycle-mode", `Switch to ${next}`, "suite-mini-btn", {}, syncing),
    ) +
      controlRow(
        "Auto-block unknown apps",
        "Desktop preference for first-seen apps. This does not change the shared protection policy.",
        actionButtonHtml("firewall-toggle-auto-block", onOff(state.smartFirewallAutoBlockUnknownApps)),
      ) +
      controlRow(
        "New app notifications",
        "Desktop alert preference for new processes opening network flows.",
        actionButtonHtml("firewall-toggle-notifications", onOff(state.smartFirewallNotifyOnNewApp)),
      ),
  );
}

function blockedConnections(state: PageState): string {
  const blocked = recordsOf(state.smartFirewallEvents)
    .filter((event) => event.decision === "block")
    .slice(0, 3);
  const body =
    blocked.length === 0
      ? emptyCard(
          "CLR",
          "No blocked flows right now",
          "New denied connections will appear here for quick exception handling.",
        )
      : blocked
          .map((event) => {
            const port = numberOf(event.port);
            const target = `${textOf(event.destination)}${port > 0 ? `:${port}` : ""}`;
            return listRow(
              `${textOf(event.app)} -> ${target}`,
              [`${textOf(event.reason)} • ${textOf(event.timestamp)}`],
              actionButtonHtml(
                "firewall-allow-destination",
                "Allow once",
                "suite-mini-btn",
                { id: textOf(event.id) },
                state.smartFirewallSyncing,
              ),
            );
          })
          .join("");
  return listCard("Recent blocked connections", "One-click exception flow", body);
}

function ruleRow(rule: Json, syncing: boolean): string {
  const id = textOf(rule.id);
  const action = textOf(rule.action);
  const enabled = rule.enabled === true;
  return listRow(
    textOf(rule.name),
    [`${textOf(rule.direction)} · ${textOf(rule.scope)} · ${numberOf(rule.hits)} matches`],
    badge(action, action !== "block") +
      actionButtonHtml(
        "firewall-flip-rule-action",
        action === "block" ? "Relax" : "Tighten",
        "suite-mini-btn",
        { id },
        syncing,
      ) +
      actionButtonHtml("firewall-toggle-rule", enabled ? "Disable" : "Enable", "suite-mini-btn", { id }, syncing),
  );
}

function rulebook(state: PageState): string {
  const rules = recordsOf(state.smartFirewallRules);
  const body =
    rules.length === 0
      ? emptyCard("SYNC", "No firewall rules synced", "Refresh Smart Firewall to load the current desktop rulebook.")
      : rules.map((rule) => ruleRow(rule, state.smartFirewallSyncing)).join("");
  return listCard("Rulebook", "Published desktop rules", body);
}

function versionHistory(state: PageState): string {
  const versions = recordsOf(state.smartFirewallPolicyVersions);
  // The agent lists the newest version first; that one is in force.
  const body =
    versions.length === 0
      ? emptyCard(
          "LOG",
          "No policy versions synced",
          "Sync Smart Firewall to capture the first desktop policy baseline.",
        )
      : versions
          .map((row, index) => {
            const version = numberOf(row.version);
            const end =
              badge(textOf(row.mode), row.enabled === true) +
              (index === 0
                ? `<span class="suite-muted">Active</span>`
                : actionButtonHtml(
                    "firewall-rollback",
                    "Roll back",
                    "suite-mini-btn",
                    { version: String(version) },
                    state.smartFirewallSyncing,
                  ));
            return listRow(
              `v${version}${index === 0 ? " (current)" : ""}`,
              [`${textOf(row.summary)} • ${textOf(row.createdAt)}`],
              end,
            );
          })
          .join("");
  return listCard("Version history", "Policy history", body);
}

export function smartFirewallPageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "smartFirewallSyncing");
  const syncing = state.smartFirewallSyncing;
  const enabled = state.smartFirewallEnabled === true;
  const synced = state.smartFirewallPolicyVersions.length > 0;
  const rules = recordsOf(state.smartFirewallRules);
  const activeRules = rules.filter((rule) => rule.enabled === true).length;
  const mode = state.smartFirewallMode;
  const buttons =
    actionButtonHtml(
      "toggle-smart-firewall",
      syncing ? "Updating..." : enabled ? "Pause protection" : "Enable protection",
      "suite-cta",
      {},
      syncing,
    ) +
    actionButtonHtml(
      "firewall-sync-policy",
      syncing ? "Refreshing..." : "Refresh state",
      "suite-mini-btn",
      {},
      syncing,
    );
  const versionPill =
    synced && state.smartFirewallCurrentVersion > 0
      ? `Version ${state.smartFirewallCurrentVersion} synced ${state.smartFirewallLastSyncLabel}`
      : "Baseline pending sync";
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    ${pageHead(
      "Smart Firewall",
      "Manage desktop network posture, app-aware rules, blocked flows, and rampart-backed policy history.",
      buttons,
    )}
    <div class="suite-pill-row">
      ${notCurrentPill(notCurrent)}
      ${enabled ? pill("Firewall active", "on") : pill("Firewall paused", "off")}
      ${pill(synced ? `${firewallModeLabel(mode)} mode` : "Mode pending sync")}
      <span class="suite-search-pill">${escapeHtml(versionPill)}</span>
    </div>
    <p class="suite-muted">${escapeHtml(state.smartFirewallMessage)}</p>
    <div class="suite-three-col">
      ${postureCard(
        "Policy posture",
        firewallModeDescription(mode),
        enabled
          ? mutedRow("Enforcing rampart-backed policy.", "ok")
          : mutedRow("Traffic is currently not being filtered.", "warn"),
      )}
      ${postureCard(
        "Published rules",
        `${activeRules} active of ${rules.length} total rules.`,
        mutedRow(
          synced
            ? `Desktop auto-block preference ${enabledWord(state.smartFirewallAutoBlockUnknownApps)}`
            : "Sync Smart Firewall to load the rulebook.",
          "ok",
        ),
      )}
      ${postureCard(
        "Blocked flows",
        `${state.smartFirewallBlockedCount} blocked connection attempts in the last 7 days.`,
        mutedRow(`Desktop notifications ${state.smartFirewallNotifyOnNewApp ? "enabled" : "reduced"}`, "warn"),
      )}
    </div>
    <div class="suite-two-col">
      ${policyControls(state)}
      ${blockedConnections(state)}
    </div>
    ${rulebook(state)}
    ${versionHistory(state)}
  </section>`;
}
