// Draws the interface's images: the Warderlyn shield (large logo and small mark), the dotted
// world backdrop of the sign-in gate and the map stage's blurred glow. Run by hand when the
// artwork changes; outputs are committed.
//   node scripts/make-artwork.mjs
import { writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";
import { geoContains, geoEquirectangular } from "d3-geo";
import { feature } from "topojson-client";
import countries from "world-atlas/countries-110m.json" with { type: "json" };

const assets = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../src/assets");
const mint = [0x56, 0xf3, 0xc7];

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buffer) {
  let c = 0xffffffff;
  for (const byte of buffer) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(kind, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(kind, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

/** RGBA pixels (Uint8Array, width × height × 4) to PNG bytes. */
function png(width, height, pixels) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) {
    raw[y * (width * 4 + 1)] = 0;
    Buffer.from(pixels.buffer, y * width * 4, width * 4).copy(raw, y * (width * 4 + 1) + 1);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// The shield outline in unit coordinates, the same shape as the program icons.
function insideShield(x, y) {
  const cx = x - 0.5;
  const top = 0.08;
  const bottom = 0.92;
  if (y < top || y > bottom) return false;
  const half =
    y < 0.55
      ? 0.4 - 0.06 * ((0.55 - y) / 0.47) ** 3
      : 0.4 * Math.cos(((y - 0.55) / (bottom - 0.55)) * (Math.PI / 2)) ** 0.9;
  const notch = 0.03 * Math.exp(-((cx / 0.12) ** 2));
  return y >= top + notch && Math.abs(cx) <= half;
}

function insideKeyhole(x, y) {
  const cx = x - 0.5;
  const cy = y - 0.44;
  if (cx * cx + cy * cy <= 0.085 ** 2) return true;
  return Math.abs(cx) <= 0.035 + 0.03 * Math.max(0, (y - 0.44) / 0.22) && y >= 0.44 && y <= 0.68;
}

/** The shield, optionally on a dark rounded tile, with `inset` of free border around it. */
function shield(size, { tile = false, inset = 0 } = {}) {
  const pixels = new Uint8Array(size * size * 4);
  const samples = size <= 256 ? 4 : 2;
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      let cover = 0;
      let tileCover = 0;
      for (let sy = 0; sy < samples; sy++) {
        for (let sx = 0; sx < samples; sx++) {
          const ux = (px + (sx + 0.5) / samples) / size;
          const uy = (py + (sy + 0.5) / samples) / size;
          const x = (ux - inset) / (1 - 2 * inset);
          const y = (uy - inset) / (1 - 2 * inset);
          if (insideShield(x, y) && !insideKeyhole(x, y)) cover++;
          const r = 0.22;
          const dx = Math.max(0, Math.abs(ux - 0.5) - (0.5 - r));
          const dy = Math.max(0, Math.abs(uy - 0.5) - (0.5 - r));
          if (dx * dx + dy * dy <= r * r) tileCover++;
        }
      }
      const n = samples * samples;
      const alpha = cover / n;
      const depth = 0.65 + 0.35 * (1 - py / size);
      const at = (py * size + px) * 4;
      const shieldRgb = mint.map((c) => c * depth);
      if (tile) {
        const base = [10, 14, 16];
        const rgb = base.map((c, i) => c * (1 - alpha) + shieldRgb[i] * alpha);
        pixels.set([...rgb.map(Math.round), Math.round((tileCover / n) * 255)], at);
      } else {
        pixels.set([...shieldRgb.map(Math.round), Math.round(alpha * 255)], at);
      }
    }
  }
  return png(size, size, pixels);
}

/** A dark world of dots: one soft dot per grid cell that falls on land. */
function worldBackdrop(width, height, spacing) {
  const land = feature(countries, countries.objects.countries);
  land.features = land.features.filter((f) => f.properties?.name !== "Antarctica");
  const projection = geoEquirectangular().fitExtent(
    [
      [40, 60],
      [width - 40, height - 40],
    ],
    land,
  );
  const pixels = new Uint8Array(width * height * 4);
  for (let i = 0; i < width * height; i++) pixels.set([2, 3, 4, 255], i * 4);
  const radius = spacing * 0.2;
  for (let gy = spacing / 2; gy < height; gy += spacing) {
    for (let gx = spacing / 2; gx < width; gx += spacing) {
      const lonlat = projection.invert([gx, gy]);
      if (!lonlat || !geoContains(land, lonlat)) continue;
      const glow = 0.55 + 0.45 * Math.exp(-(((gx - width * 0.5) / (width * 0.45)) ** 2));
      for (let y = Math.floor(gy - radius - 1); y <= Math.ceil(gy + radius + 1); y++) {
        for (let x = Math.floor(gx - radius - 1); x <= Math.ceil(gx + radius + 1); x++) {
          if (x < 0 || y < 0 || x >= width || y >= height) continue;
          const d = Math.hypot(x + 0.5 - gx, y + 0.5 - gy);
          const a = Math.max(0, Math.min(1, radius + 0.5 - d)) * glow;
          if (a <= 0) continue;
          const at = (y * width + x) * 4;
          const colour = [120, 200, 180];
          for (let c = 0; c < 3; c++) pixels[at + c] = Math.round(pixels[at + c] * (1 - a) + colour[c] * a);
        }
      }
    }
  }
  return png(width, height, pixels);
}

/**
 * The map stage's monochrome conic glow, blurred by 60px here once so the window never blurs it
 * on a frame: white with a varying alpha, `cssSize` CSS pixels square centred on the apex, drawn
 * at 1/`scale` of that (a blur this wide has no detail a larger image would keep).
 */
function mapGlow(cssSize, scale) {
  // conic-gradient(from 0deg, white .05, transparent 30%, white .035 55%, transparent 80%),
  // interpolated premultiplied, so white throughout.
  const stops = [
    [0, 0.05],
    [0.3, 0],
    [0.55, 0.035],
    [0.8, 0],
    [1, 0],
  ];
  const alphaAt = (turn) => {
    const at = stops.findIndex(([t]) => turn <= t);
    const [t0, a0] = stops[at - 1] ?? stops[0];
    const [t1, a1] = stops[at];
    return t1 === t0 ? a1 : a0 + ((a1 - a0) * (turn - t0)) / (t1 - t0);
  };
  const size = cssSize / scale;
  const sigma = 60 / scale;
  const pad = Math.ceil(sigma * 4);
  const full = size + 2 * pad;
  // Four by four samples a pixel, for the apex and the hard edge at 0 degrees (up, clockwise).
  let field = new Float64Array(full * full);
  for (let y = 0; y < full; y++) {
    for (let x = 0; x < full; x++) {
      let sum = 0;
      for (let s = 0; s < 16; s++) {
        const dx = x - pad + ((s % 4) + 0.5) / 4 - size / 2;
        const dy = y - pad + (Math.floor(s / 4) + 0.5) / 4 - size / 2;
        sum += alphaAt((Math.atan2(dx, -dy) / (2 * Math.PI) + 1) % 1);
      }
      field[y * full + x] = sum / 16;
    }
  }
  const radius = Math.ceil(sigma * 3);
  const kernel = Array.from({ length: 2 * radius + 1 }, (_, i) => Math.exp(-((i - radius) ** 2) / (2 * sigma ** 2)));
  const total = kernel.reduce((a, b) => a + b, 0);
  for (const [stepX, stepY] of [
    [1, 0],
    [0, 1],
  ]) {
    const blurred = new Float64Array(field.length);
    for (let y = 0; y < full; y++) {
      for (let x = 0; x < full; x++) {
        let sum = 0;
        for (let k = -radius; k <= radius; k++) {
          const sx = Math.min(full - 1, Math.max(0, x + k * stepX));
          const sy = Math.min(full - 1, Math.max(0, y + k * stepY));
          sum += field[sy * full + sx] * kernel[k + radius];
        }
        blurred[y * full + x] = sum / total;
      }
    }
    field = blurred;
  }
  const pixels = new Uint8Array(size * size * 4);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const at = (y * size + x) * 4;
      pixels.set([255, 255, 255, Math.round(field[(y + pad) * full + x + pad] * 255)], at);
    }
  }
  return png(size, size, pixels);
}

writeFileSync(path.join(assets, "warderlyn-logo.png"), shield(1024));
writeFileSync(path.join(assets, "warderlyn-mark.png"), shield(128, { tile: true, inset: 0.14 }));
writeFileSync(path.join(assets, "world-backdrop.png"), worldBackdrop(1600, 900, 10));
writeFileSync(path.join(assets, "map-glow.png"), mapGlow(4096, 16));
console.log("artwork written to", assets);
