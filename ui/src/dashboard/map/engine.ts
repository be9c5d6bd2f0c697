// The map's drawing code, loaded as a chunk of its own when the dashboard first needs it; the
// outline data and its libraries follow as further chunks when the outlines load.
export { MapScene, type FrameState, type MapLayers } from "./scene";
export { meshRouteCodes } from "./mesh";
export { loadShippedOutlines } from "./outlines";
