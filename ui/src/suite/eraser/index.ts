// Secure File Eraser.
import { provideRefreshes, registerActions, registerPages } from "../registry";
import { generateSecureFileEraserReport, refreshSecureFileEraser, startSecureFileEraserRun } from "./eraser";
import { secureFileEraserPageHtml } from "./eraser-page";

registerPages({ "secure-file-eraser": secureFileEraserPageHtml });
provideRefreshes({ refreshSecureFileEraser });

registerActions({
  "secure-file-eraser-refresh": async () => {
    await refreshSecureFileEraser();
  },
  "secure-file-eraser-run": ({ mode }) => {
    if (mode === "dry_run" || mode === "erase") return startSecureFileEraserRun(mode);
  },
  "secure-file-eraser-report": ({ runId }) => generateSecureFileEraserReport(runId),
});
