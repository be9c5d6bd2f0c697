// Scans, antivirus and quarantine: three pages, the antivirus refresh of the loader table, the
// scan runner and the exclusion, restore and evaluation actions.
import { renderSuite } from "../frame";
import { provideRefreshes, registerActions, registerPages } from "../registry";
import { suiteState } from "../state";
import { addAntivirusExclusion, refreshAntivirus, removeAntivirusExclusion, restoreQuarantineItem } from "./antivirus";
import { antivirusPageHtml } from "./antivirus-page";
import { submitAntiMalwareEvaluation } from "./evaluation";
import { quarantinePageHtml } from "./quarantine-page";
import { resetScanRunner, runSmartScanClean, runSmartScanStage3, startScanPreset } from "./runner";
import { scansPageHtml } from "./scans-page";

registerPages({
  "security-scans": scansPageHtml,
  "security-antivirus": antivirusPageHtml,
  quarantine: quarantinePageHtml,
});

provideRefreshes({ refreshAntivirus });

const scanPresets = ["smart", "quick", "full", "targeted"];

registerActions({
  "start-scan": ({ preset }) => (preset && scanPresets.includes(preset) ? startScanPreset(preset) : undefined),
  "smart-scan-stop": () => resetScanRunner(),
  "smart-scan-finish": () => resetScanRunner(),
  "smart-scan-clean": () => runSmartScanClean(),
  "smart-scan-skip": () => runSmartScanStage3(),
  "smart-scan-next": () => runSmartScanStage3(),
  "antivirus-refresh-state": () => refreshAntivirus(),
  "antivirus-add-exclusion": () => addAntivirusExclusion(),
  "remove-antivirus-exclusion": ({ id }) => removeAntivirusExclusion(id),
  "anti-malware-evaluate": () => submitAntiMalwareEvaluation(),
  "quarantine-restore": ({ id }) => restoreQuarantineItem(id),
  "quarantine-delete": () => {
    suiteState.antivirusStatusMessage =
      "Permanent quarantine deletion is not exposed from desktop yet. Use the managed endpoint or Rampart workflow when delete support is available.";
    renderSuite();
  },
});
