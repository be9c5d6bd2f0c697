// The account family: the profile and sign-out the sign-in gate answers, and the account and
// store pages.

/** The account as the suite shows it. */
export interface AccountProfile {
  name: string;
  email: string;
  planName: string;
  planStatus: string;
  seatsLabel: string;
  syncProvider: string;
  creditBalanceText: string;
}

export interface AccountSuiteMembers {
  getAccountProfile(): AccountProfile;
  /** Whether the latest read of the account failed, so the profile holds what the agent said before. */
  getAccountReadFailed(): boolean;
  /** Waits for the sign-out, however the session clear went. */
  onSignOut(): Promise<void>;
}

export interface AccountOperations {
  /** How many offers the store shows (three per slide). */
  storeOfferCount(): number;
}

export type AccountAction = "store-request";
