// The account family: the Store and the five account pages, the store's request action and the
// offer count the frame's carousel actions bound the slide by.
import { provideSuiteOperations, registerActions, registerPages } from "../registry";
import {
  accountBillingPageHtml,
  accountDevicesPageHtml,
  accountPageHtml,
  accountSettingsPageHtml,
  accountSubscriptionPageHtml,
} from "./account-pages";
import { requestStoreOffer, storeOffers, storePageHtml } from "./store";

registerPages({
  store: storePageHtml,
  account: accountPageHtml,
  "account-subscription": accountSubscriptionPageHtml,
  "account-settings": accountSettingsPageHtml,
  "account-billing": accountBillingPageHtml,
  "account-devices": accountDevicesPageHtml,
});

provideSuiteOperations({ storeOfferCount: () => storeOffers.length });

registerActions({
  "store-request": ({ item }) => requestStoreOffer(item),
});
