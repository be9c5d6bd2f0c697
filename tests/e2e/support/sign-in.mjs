// Signing in through the page's gate the way a user does, typed into the real form.
import { limits } from "./poll.mjs";

/** Fills the e-mail form (opening it from the welcome stage if need be) and submits it. */
export function submitSignIn(session, email, password) {
  return session.execute(
    (typedEmail, typedPassword) => {
      if (document.getElementById("auth-form").hidden) document.getElementById("auth-get-started-btn").click();
      document.getElementById("auth-email").value = typedEmail;
      document.getElementById("auth-password").value = typedPassword;
      document.getElementById("auth-submit-btn").click();
    },
    email,
    password,
  );
}

/** Submits the form and waits for the gate to open (the simulated agent takes any password but one). */
export async function signIn(session, email, password = "correct horse") {
  await submitSignIn(session, email, password);
  await session.waitFor(() => document.getElementById("auth-gate").hidden, {
    timeout: limits.long,
    message: "gate passed",
  });
}
