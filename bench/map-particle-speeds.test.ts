// How fast the map's particles move on screen, in pixels a second, at the three paces of the
// frame (resting, a route up, a route being set up) and the window sizes the program offers: what
// the stage clock's frame rates are chosen from (ui/src/frame/stage-clock.ts). By hand:
//
//   cd ui && npx vitest run --dir ../bench map-particle-speeds
//
// Each mesh is built from the seed over the built-in outlines; its particles' links are unseeded,
// so the figures come from 50 builds.
import { test } from "vitest";
import { landTest } from "../ui/src/dashboard/map/land";
import { buildMesh } from "../ui/src/dashboard/map/mesh";
import { fitMapBox, mapPointPixels } from "../ui/src/dashboard/map/projection";
import { liveFrameRate, restingFrameRate } from "../ui/src/frame/stage-clock";
import { regionsByName } from "../ui/src/frame/regions";

// The map viewport at the window sizes of the layout tests.
const viewports = [
  ["1280x840", 940, 840],
  ["1050x800 (compact layout)", 710, 660],
  ["1920x1080", 1580, 1080],
] as const;
const paces = [
  ["resting", 0.65, restingFrameRate],
  ["route up", 1.4, liveFrameRate],
  ["setting up", 1.75, liveFrameRate],
] as const;

test("particle speeds on screen", () => {
  const lines: string[] = [];
  for (const [label, width, height] of viewports) {
    const view = { width, height, box: fitMapBox(width, height, 2, false) };
    const speeds: number[] = [];
    for (let build = 0; build < 50; build += 1) {
      const mesh = buildMesh(regionsByName, landTest(null));
      for (const particle of mesh.particles) {
        const link = mesh.links[particle.link]!;
        const from = mesh.points[link.from]!;
        const to = mesh.points[link.to]!;
        const a = mapPointPixels(view, from.x, from.y);
        const b = mapPointPixels(view, to.x, to.y);
        speeds.push(Math.hypot(b.x - a.x, b.y - a.y) * particle.speed);
      }
    }
    speeds.sort((x, y) => x - y);
    const at = (share: number) => speeds[Math.floor(share * (speeds.length - 1))]!;
    for (const [pace, factor, rate] of paces) {
      const [median, p90, p99, max] = [0.5, 0.9, 0.99, 1].map((share) => at(share) * factor);
      const shown = (values: number[], digits: number) => values.map((value) => value.toFixed(digits)).join(" / ");
      lines.push(
        `${label.padEnd(26)} ${pace.padEnd(11)} median / p90 / p99 / max: ${shown([median!, p90!, p99!, max!], 1)} px a second;` +
          ` at ${rate} frames a second ${shown([median! / rate, p90! / rate, p99! / rate, max! / rate], 2)} px a frame`,
      );
    }
  }
  console.log(lines.join("\n"));
});
