// Every screen at every window size, with the simulated agent's normal replies.
import { describeLayout } from "./layout-screens.mjs";

describeLayout("normal");
