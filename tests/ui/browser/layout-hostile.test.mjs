// Every screen at every window size, with hostile agent replies and hostile stored state.
import { describeLayout } from "./layout-screens.mjs";

describeLayout("hostile");
