import type { AvailableUpdate, UpdateProgressEvent } from '../host/hostShapes';

export type { AvailableUpdate, UpdateProgressEvent };

export interface UpdateProgress {
  downloaded: number;
  contentLength: number | null;
  percent: number | null;
}

export type UpdateOutcome =
  | { outcome: 'none' }
  | { outcome: 'timeout' }
  | { outcome: 'check-failed'; error: string }
  | { outcome: 'installed'; version: string }
  | { outcome: 'install-failed'; version: string; error: string };

export interface RunUpdateOptions {
  check: () => Promise<unknown>;
  install: (onMessage: (message: UpdateProgressEvent) => void) => Promise<unknown>;
  onUpdating?: (update: AvailableUpdate) => void;
  onProgress?: (progress: UpdateProgress) => void;
  timeoutMs?: number;
}

export function errorText(value: unknown): string {
  if (value instanceof Error) return value.message;
  return typeof value === 'string' ? value : '未知错误';
}

export function updateProgressPercent(message?: UpdateProgressEvent | null): UpdateProgress {
  const m = message ?? {};
  const downloaded = typeof m.downloaded === 'number' ? m.downloaded : 0;
  const contentLength = typeof m.contentLength === 'number' && m.contentLength > 0 ? m.contentLength : null;
  let percent: number | null = null;
  if (m.event === 'finished') percent = 100;
  else if (contentLength !== null) percent = Math.min(100, Math.round((downloaded / contentLength) * 100));
  return { downloaded, contentLength, percent };
}

const TIMED_OUT = Symbol('timeout');

/** One check and, when an update is found, its install. Never rejects. */
export async function runUpdate(options: RunUpdateOptions): Promise<UpdateOutcome> {
  const { check, install, onUpdating = () => {}, onProgress = () => {}, timeoutMs = 5000 } = options;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<typeof TIMED_OUT>((resolve) => {
    timer = setTimeout(() => resolve(TIMED_OUT), timeoutMs);
  });

  let answer: unknown;
  try {
    answer = await Promise.race([Promise.resolve().then(check), timeout]);
  } catch (failure) {
    return { outcome: 'check-failed', error: errorText(failure) };
  } finally {
    clearTimeout(timer);
  }
  if (answer === TIMED_OUT) return { outcome: 'timeout' };
  if (!answer || typeof (answer as AvailableUpdate).version !== 'string') return { outcome: 'none' };

  const update = answer as AvailableUpdate;
  try {
    onUpdating(update);
    await install((message) => onProgress(updateProgressPercent(message)));
    return { outcome: 'installed', version: update.version };
  } catch (failure) {
    return { outcome: 'install-failed', version: update.version, error: errorText(failure) };
  }
}
