// The installer page's view of the native side, for the type check of
// web/app.js (the page itself loads no modules). "installer-api" is the
// module generated from the installer's own binding (WISP_GENERATE), so a
// changed method signature fails the check instead of the page.
import type { Installer } from "installer-api";

type Bound = typeof Installer;

// The page calls methods by their bridge names: "Installer.Apply" is the
// generated Installer.apply.
export type Calls = { [K in keyof Bound & string as `Installer.${Capitalize<K>}`]: Bound[K] };

declare global {
  interface Window {
    // The page runtime's global; missing when the page is opened outside the installer.
    wisp?: {
      call(method: string, ...args: unknown[]): Promise<unknown>;
      window: {
        minimize(): Promise<void>;
        close(): Promise<void>;
      };
    };
  }
}
