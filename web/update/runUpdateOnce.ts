import { Channel } from '../host/channel';
import { invoke } from '../host/invoke';
import { runUpdate, type AvailableUpdate, type UpdateOutcome, type UpdateProgressEvent } from './runUpdate';
import type { UpdateConfig } from './updateConfig';

const CHECK_TIMEOUT_MS = 5000;

// One run per page load: a second mounting (React's strict mode mounts twice)
// waits for the same outcome and never starts a second check or install.
let run: Promise<UpdateOutcome> | undefined;

/** The update run of this page load; callbacks of later calls are ignored. */
export function runUpdateOnce(
  config: UpdateConfig,
  onUpdating: (update: AvailableUpdate) => void,
  onPercent: (percent: number | null) => void,
): Promise<UpdateOutcome> {
  run ??= runUpdate({
    timeoutMs: CHECK_TIMEOUT_MS,
    check: () => invoke('app_update_check', { server: config.server, slug: config.slug, timeoutMs: CHECK_TIMEOUT_MS }),
    install: (onMessage) => invoke('app_update_install', { onEvent: new Channel<UpdateProgressEvent>(onMessage) }),
    onUpdating,
    onProgress: (progress) => onPercent(progress.percent),
  }).then((outcome) => {
    if (outcome.outcome === 'check-failed' || outcome.outcome === 'install-failed') {
      console.warn('自动更新未完成，已正常进入：', outcome);
    }
    return outcome;
  });
  return run;
}
