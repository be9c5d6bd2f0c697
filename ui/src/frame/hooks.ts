// Where the dashboard features, the installer screens and the suite adapters plug into the frame.
//
// A feature module (any module under src/dashboard/, src/installer/ or src/adapters/; the main
// module imports them all before start-up) calls, at its top level:
//   provide({ connectRoute, renderOpsDeck, ... })  the named operations of contracts/frame-hooks.ts
//                                                  that it owns;
//   onWire(() => { ...attach listeners... })       run once by wireDashboardEvents;
//   onDashboardKey((event) => { ... })             dashboard keys, after the frame's guards;
//   provideSuiteApi({ loadAntivirusState, ... }    members of the suite API object, declared by
//     satisfies Partial<ScansSuiteMembers>)        the family's file in contracts/suite/ (the
//                                                  `satisfies` keeps a family to its own members).
// An operation nobody provided is skipped, so the frame boots with any subset of features.
//
// One import rule keeps the features apart: a feature reaches another feature only through
// `hooks` (hooks.connectRoute?.(), hooks.logRouteEvent?.(...)), never by importing its module.
// A dashboard file may import src/frame/*, src/contracts/*, src/assets/*, packages and the
// dashboard's shared state and helper modules, which plug nothing into the frame themselves
// (scripts/check-ui-imports.mjs lists them and enforces the rule).
import type { FrameHooks } from "../contracts/frame-hooks";
import type { SuiteApi } from "../contracts/suite";

export const hooks: Partial<FrameHooks> = {};

export function provide(operations: Partial<FrameHooks>): void {
  Object.assign(hooks, operations);
}

const wirers: (() => void)[] = [];
const keyHandlers: ((event: KeyboardEvent) => void)[] = [];

export function onWire(wire: () => void): void {
  wirers.push(wire);
}

export function onDashboardKey(handler: (event: KeyboardEvent) => void): void {
  keyHandlers.push(handler);
}

export function runWirers(): void {
  for (const wire of wirers) wire();
}

export function dispatchDashboardKey(event: KeyboardEvent): void {
  for (const handler of keyHandlers) handler(event);
}

/** The members the feature modules provided; the frame's suite API object forwards to them. */
export const suiteApiMembers: Partial<SuiteApi> = {};

export function provideSuiteApi(members: Partial<SuiteApi>): void {
  Object.assign(suiteApiMembers, members);
}
