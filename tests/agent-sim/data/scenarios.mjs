// Scripted outages that several tests replay through the control port (`control.scenario(...)`).

/** The agent's secure-DNS summary fails while every other route keeps answering. */
export const secureDnsOutage = Object.freeze({
  server: "agent",
  method: "GET",
  path: "/v1/local-agent/network-security/secure-dns/summary",
  status: 503,
  error: { code: "secure_dns_unavailable", message: "The secure DNS resolver is not answering." },
});
