// The installer's records as its native commands answer them. Every key is present in a reply;
// an absent optional value arrives as null.

export type InstallerMode = "install" | "update";

export interface InstallerApplyRequest {
  mode?: InstallerMode;
  launch?: boolean;
}

export interface InstallerDetectResponse {
  target_app_name: string;
  target_app_path: string;
  installed: boolean;
  installed_version: string | null;
  installer_version: string;
  bundled_app_available: boolean;
  bundled_app_path: string | null;
  bundled_version: string | null;
  remote_payload_configured: boolean;
}

export interface InstallerPrepareResponse {
  mode: string;
  prepared: boolean;
  prepared_payload_path: string;
  target_app_path: string;
  detail: string;
}

export interface InstallerApplyResponse {
  mode: string;
  action: string;
  installed: boolean;
  updated: boolean;
  launched: boolean;
  target_app_path: string;
  detail: string;
}

export interface InstallerUninstallResponse {
  removed: boolean;
  target_app_path: string;
  detail: string;
}

export type SetupCheckStatus = "ready" | "pending" | "action_required" | "missing" | "error";

export interface InstallerSetupCheck {
  status: SetupCheckStatus;
  configured: boolean;
  detail: string;
  path: string | null;
  bundle_id: string | null;
}

export type SetupCheckKey =
  | "payload_ready"
  | "local_agent"
  | "gateway"
  | "backend_account"
  | "onboarding_sync"
  | "background_helper"
  | "login_item"
  | "tunnel_extension"
  | "filter_data_provider"
  | "filter_control_provider"
  | "full_disk_access"
  | "certificate_trust";

export type InstallerNativeSetupStatusResponse = {
  generated_at: string;
  target_app_path: string;
  target_app_installed: boolean;
  setup_bundle_path: string | null;
  next_required_action: string;
  warnings: string[];
} & Record<SetupCheckKey, InstallerSetupCheck>;

export interface InstallerBootstrapResponse {
  detail: string;
  login_item_registered: boolean;
  applied_actions: string[];
  warnings: string[];
}
