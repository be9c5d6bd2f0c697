// The Password Vault family: its page, its refresh and its actions. A revealed secret is taken
// off the page as soon as the page is left or the suite closes.
import { renderSuite } from "../frame";
import { onSuiteClose, onSuiteRender, provideRefreshes, registerActions, registerPages } from "../registry";
import { suiteState } from "../state";
import {
  createVaultEntry,
  deleteVaultEntry,
  editVaultEntry,
  hideRevealedSecret,
  issueVaultStepUp,
  refreshPasswordVault,
  revealVaultEntry,
  rotateVaultKeys,
  runAutofillLookup,
  syncVaultChanges,
} from "./actions";
import { passwordVaultPageHtml } from "./page";

registerPages({ "password-vault": passwordVaultPageHtml });

provideRefreshes({ refreshPasswordVault });

registerActions({
  "password-vault-refresh": () => refreshPasswordVault(),
  "password-vault-create": createVaultEntry,
  "password-vault-step-up": issueVaultStepUp,
  "password-vault-edit": ({ id }) => editVaultEntry(id),
  "password-vault-delete": ({ id }) => deleteVaultEntry(id),
  "password-vault-reveal": ({ id }) => revealVaultEntry(id),
  "password-vault-hide-secret": hideRevealedSecret,
  "password-vault-autofill": runAutofillLookup,
  "password-vault-sync": syncVaultChanges,
  "password-vault-rotate-keys": rotateVaultKeys,
});

onSuiteRender((page) => {
  // The page just drawn is another one, so the secret is in no markup any more.
  if (page !== "password-vault") suiteState.passwordVaultRevealedEntry = null;
});

onSuiteClose(() => {
  if (suiteState.passwordVaultRevealedEntry === null) return;
  suiteState.passwordVaultRevealedEntry = null;
  // The hidden host still holds the last page's markup.
  if (suiteState.page === "password-vault") renderSuite();
});
