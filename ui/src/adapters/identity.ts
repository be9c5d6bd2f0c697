// Breach protection's suite members: the findings and rotation prompts of the account, and the
// prompt actions.
import type { BreachPromptAction, BreachProtectionState, IdentitySuiteMembers } from "../contracts/suite/identity";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { recordsOf } from "./shaping";

const listQuery = { status: "all", limit: 40 };

async function loadBreachProtectionState(): Promise<BreachProtectionState> {
  const [compromises, prompts] = await Promise.all([
    invokeCommand("agent_breach_credential_compromises", { query: listQuery }),
    invokeCommand("agent_breach_credential_rotation_prompts", { query: listQuery }),
  ]);
  return { findings: recordsOf(compromises, "findings"), prompts: recordsOf(prompts, "prompts") };
}

async function applyBreachPromptAction(promptId: string, action: BreachPromptAction): Promise<BreachProtectionState> {
  await invokeCommand("agent_breach_credential_rotation_prompt_action", { promptId, request: { action } });
  return loadBreachProtectionState();
}

provideSuiteApi({ loadBreachProtectionState, applyBreachPromptAction } satisfies IdentitySuiteMembers);
