import { defineConfig } from "vite";

// One build per mode; the mode becomes a compile-time constant of the main module only.
export default defineConfig(({ mode }) => ({
  base: "./",
  define: {
    __BUILD_MODE__: JSON.stringify(mode === "installer" ? "installer" : "desktop"),
  },
  build: {
    target: "es2022",
    assetsInlineLimit: 0,
    modulePreload: false,
    reportCompressedSize: false,
    rollupOptions: {
      output: {
        manualChunks(id: string) {
          if (id.includes("node_modules/d3-geo") || id.includes("node_modules/d3-array")) return "d3-geo";
          if (id.includes("node_modules/topojson-client")) return "topojson-client";
          if (id.includes("node_modules/world-atlas")) return "world-atlas";
          return undefined;
        },
      },
    },
  },
  server: { host: "127.0.0.1", port: 5173, strictPort: true },
}));
