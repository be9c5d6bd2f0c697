// The Store: a hero offer, a carousel of offers three to a slide, and the slide dots. A request
// for an offer is not sent anywhere: it lands in the activity inbox, and two of them also change
// suite state.
import type { PageState } from "../../contracts/suite";
import { logActivity, navigateSuite, renderSuite } from "../frame";
import { actionButtonHtml, escapeHtml } from "../helpers";
import { suiteState } from "../state";

export interface StoreOffer {
  id: string;
  title: string;
  detail: string;
  cta: string;
  state?: string;
}

export const storeOffers: readonly StoreOffer[] = [
  {
    id: "support-desk",
    title: "Priority Support Desk",
    detail: "On-demand help for onboarding, device issues, and recovery workflows.",
    cta: "Start request",
  },
  {
    id: "upgrade-offer",
    title: "Warderlyn Plus",
    detail: "Unlock advanced routing automation, saved policies, and premium safety services.",
    cta: "Review upgrade",
  },
  {
    id: "identity-advisor",
    title: "Identity Advisor",
    detail: "Monitor identity threats and coordinate recovery playbooks from one place.",
    cta: "Enabled",
    state: "subscribed",
  },
  {
    id: "privacy-monitor",
    title: "Privacy Monitor",
    detail: "Track exposed personal data and queue broker-removal workflows.",
    cta: "Activate",
  },
  {
    id: "remote-tuneup",
    title: "Remote Tune-up",
    detail: "Get hands-on help optimizing older devices and startup performance.",
    cta: "Book session",
  },
  {
    id: "title-watch",
    title: "Home Title Watch",
    detail: "Detect suspicious title activity and open guided escalation steps.",
    cta: "Learn more",
  },
];

const offersPerSlide = 3;

export function lastStoreSlide(): number {
  return Math.max(0, Math.ceil(storeOffers.length / offersPerSlide) - 1);
}

function offerCardHtml(offer: StoreOffer): string {
  const badge = offer.state
    ? `<span class="suite-badge ${escapeHtml(offer.state)}">${escapeHtml(offer.state)}</span>`
    : "";
  return `<article class="suite-store-card">
    ${badge}
    <h4>${escapeHtml(offer.title)}</h4>
    <p>${escapeHtml(offer.detail)}</p>
    ${actionButtonHtml("store-request", offer.cta, "suite-mini-btn", { item: offer.id })}
  </article>`;
}

export function storePageHtml(state: PageState): string {
  const last = lastStoreSlide();
  // Only moving bounds the slide from above, so a slide past the last one (an outside edit of the
  // stored state) shows no offers until the user moves.
  const slide = Math.max(0, Math.trunc(state.storeSlide) || 0);
  const shown = storeOffers.slice(slide * offersPerSlide, slide * offersPerSlide + offersPerSlide);
  const dots = Array.from({ length: last + 1 }, (_, index) => {
    const active = index === slide ? "active" : "";
    return (
      `<button type="button" class="${active}" data-suite-action="store-dot" data-index="${index}"` +
      ` aria-label="Slide ${index + 1}"${index === slide ? ' aria-current="true"' : ""}></button>`
    );
  }).join("");
  return `<section class="suite-page-block">
    <div class="suite-page-head">
      <h2>Store</h2>
      <p>Every offer now routes into a real workflow instead of a dead card.</p>
    </div>
    <article class="suite-store-hero">
      <div>
        <h3>Warderlyn Plus</h3>
        <p>Upgrade routing automation, saved route profiles, recovery coverage, and privacy tooling.</p>
        ${actionButtonHtml("store-request", "Continue", "suite-cta", { item: "upgrade-offer" })}
      </div>
      <div class="suite-hero-icon">ADD</div>
    </article>
    <div class="suite-store-carousel">
      ${actionButtonHtml("store-prev", "<", "suite-carousel-btn", {}, slide === 0)}
      ${shown.map(offerCardHtml).join("")}
      ${actionButtonHtml("store-next", ">", "suite-carousel-btn", {}, slide === last)}
    </div>
    <div class="suite-dots">${dots}</div>
  </section>`;
}

export function requestStoreOffer(id: unknown): void {
  if (id === "upgrade-offer") {
    logActivity(
      "Upgrade review opened",
      "Warderlyn Plus benefits were added to your account workflow queue.",
      "info",
      "account-subscription",
    );
    navigateSuite("account-subscription");
    return;
  }
  if (id === "privacy-monitor") {
    suiteState.antitrackEnabled = true;
    logActivity(
      "Privacy Monitor enabled",
      "AntiTrack and privacy monitoring were activated together.",
      "success",
      "antitrack",
    );
    renderSuite();
    return;
  }
  const title = storeOffers.find((offer) => offer.id === id)?.title ?? "Selected offer";
  logActivity("Store action queued", `${title} was routed into your workflow inbox.`, "info", "store");
  renderSuite();
}
