// Scans, antivirus and quarantine.
import type { AgentReply, Json, RefreshOperation } from "./shared";

export interface ScanJobSummary {
  jobId: string;
  remoteScanId: string | null;
  scanType: "quick" | "full";
  status: string;
  filesScanned: number;
  detections: number;
  quarantined: number;
  error: string | null;
  startedAt: string | null;
  completedAt: string | null;
}

export interface QuarantineItem {
  id: string;
  name: string;
  reason: string;
  detectedAt: string;
}

export interface AntivirusExclusion {
  id: string;
  value: string;
}

export interface AntivirusState {
  exclusions: AntivirusExclusion[];
  quarantineItems: QuarantineItem[];
  latestJob: ScanJobSummary | null;
  message: string;
}

export interface AntiMalwareState {
  policy: Json | null;
  scans: Json[];
  /** Always null from a load. */
  latestEvaluation: Json | null;
  message: string;
}

/** Sent as given, the adapter trimming the device id and the artifact's hash and name. */
export interface AntiMalwareEvaluationRequest {
  device_id: string;
  idempotency_key: string;
  scan_mode: string;
  /** `type`, `sha256`, `name`, `size_bytes`, `reputation`. */
  artifact: Json;
  /** The seven behaviour flags and three behaviour figures. */
  behavior: Json;
  /** Laid over the adapter's `submitted_from` and `app_version`. */
  telemetry: Json;
}

export interface ScansSuiteMembers {
  loadAntivirusState(): Promise<AntivirusState>;
  loadAntiMalwareState(): Promise<AntiMalwareState>;
  evaluateAntiMalware(request: AntiMalwareEvaluationRequest): Promise<AgentReply>;
  /** Resolves once the job has ended. */
  startAntivirusScan(preset: string): Promise<AntivirusState>;
  upsertAntivirusExclusion(path: string): Promise<AntivirusState>;
  removeAntivirusExclusion(exclusionId: string): Promise<AntivirusState>;
  restoreAntivirusQuarantineItem(itemId: string): Promise<AntivirusState>;
}

export interface ScansRefreshes {
  refreshAntivirus: RefreshOperation;
}

export type ScansAction =
  | "start-scan"
  | "smart-scan-stop"
  | "smart-scan-clean"
  | "smart-scan-skip"
  | "smart-scan-next"
  | "smart-scan-finish"
  | "antivirus-refresh-state"
  | "anti-malware-evaluate"
  | "antivirus-add-exclusion"
  | "remove-antivirus-exclusion"
  | "quarantine-restore"
  | "quarantine-delete";
