// The Cloud Backup family: its page, its refresh (also run for Home and the Security hub, whose
// cards read the backup summary) and its actions.
import { provideRefreshes, registerActions, registerPages } from "../registry";
import {
  configureCloudBackupPolicy,
  createCloudBackupSnapshot,
  deleteCloudBackupSnapshot,
  refreshCloudBackup,
  restoreCloudBackupSnapshot,
  syncLocalBackupSet,
} from "./backup";
import { cloudBackupPageHtml } from "./page";

registerPages({ "cloud-backup": cloudBackupPageHtml });

provideRefreshes({ refreshCloudBackup });

/** A snapshot action runs only for a button that names its snapshot. */
const withSnapshot =
  (action: (id: string) => Promise<void>) =>
  ({ id }: DOMStringMap) =>
    id ? action(id) : undefined;

registerActions({
  "cloud-backup-refresh": () => refreshCloudBackup(),
  "cloud-backup-configure-policy": configureCloudBackupPolicy,
  "cloud-backup-create": createCloudBackupSnapshot,
  "cloud-backup-verify": withSnapshot((id) => restoreCloudBackupSnapshot(id, "verify_only")),
  "cloud-backup-restore": withSnapshot((id) => restoreCloudBackupSnapshot(id, "restore")),
  "cloud-backup-delete": withSnapshot(deleteCloudBackupSnapshot),
  "backup-sync": syncLocalBackupSet,
});
