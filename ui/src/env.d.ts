/// <reference types="vite/client" />
declare const __BUILD_MODE__: "desktop" | "installer";
