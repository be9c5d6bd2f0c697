// The main script module: the frame, every dashboard feature and adapter, then start-up.
import { requireSkeleton } from "./frame/elements";
import { bootApp } from "./frame/boot";

// Feature modules register their operations, listeners and suite members when imported. The
// world map's drawing code is not one: the map feature loads it on demand as a chunk of its own.
import.meta.glob(
  ["./dashboard/**/*.ts", "./installer/**/*.ts", "./adapters/**/*.ts", "!**/*.d.ts", "!./dashboard/map/**"],
  { eager: true },
);

// A page without one of its elements stops here and stays as the markup left it.
requireSkeleton();
void bootApp();
