// The page-side module "wisp-runtime" as generated declarations use it: its
// shape only, so that the compiler can check a generated module and the pages
// written against one. The module itself is not part of this repository.

// One end of a stream of values from a bound method, made with
// `wisp.channel()` and passed as that method's argument.
export interface Channel<T> extends AsyncIterable<T> {
  // Receives each value; setting it delivers the values received so far.
  onmessage: ((value: T) => void) | null;
  // Called once when the stream ends.
  onclose: (() => void) | null;
  readonly closed: boolean;
  close(): void;
  // A channel travels in a call's argument list as its number.
  toJSON(): number;
}

// A call stub: calls `name` ("Service.Method") with the page-visible
// arguments that `pack` lists, and answers the method's result.
export function bind<Params extends unknown[], Result>(
  name: string,
  pack: (...args: Params) => unknown[],
): (...args: Params) => Promise<Result>;

// An event of the native side; `on` returns the function that unsubscribes.
export interface EventSource<T> {
  on(listener: (payload: T) => void): () => void;
}
export function event<T>(name: string): EventSource<T>;

// The user's theme preferences ("wisp:preferences").
export interface ThemePreferences {
  accent: string | null;
  reduceMotion: boolean;
  reduceTransparency: boolean;
  highContrast: boolean;
  textScale: number;
}
