import { useEffect, useState, type ReactNode } from 'react';
import { isDesktopShell } from '../host/bridge';
import { invoke } from '../host/invoke';
import { runUpdateOnce } from './runUpdateOnce';
import type { UpdateConfig } from './updateConfig';
import './AutoUpdateGate.css';

type Phase = 'checking' | 'updating' | 'done';

// What the page load's update run has shown so far. Kept beside the run, not
// in one gate: the run reports through the callbacks of the first mounting,
// which strict mode unmounts at once, and the remounted gate must still see it.
const progress = { version: '', percent: null as number | null, updating: false, skipped: false };
const watchers = new Set<() => void>();
function publish(change: Partial<typeof progress>) {
  Object.assign(progress, change);
  for (const watch of watchers) watch();
}

function isActive(config: UpdateConfig): boolean {
  return config.enabled && typeof config.server === 'string' && config.server !== '' && isDesktopShell();
}

/** Lets the application through once the update check has ended, or shows an install's progress. */
export default function AutoUpdateGate({ config, children }: { config: UpdateConfig; children?: ReactNode }) {
  const [active] = useState(() => isActive(config));
  const [phase, setPhase] = useState<Phase>(() =>
    !active || progress.skipped ? 'done' : progress.updating ? 'updating' : 'checking',
  );
  const [version, setVersion] = useState(progress.version);
  const [percent, setPercent] = useState(progress.percent);

  useEffect(() => {
    if (!active) return;
    let mounted = true;
    const watch = () => {
      setVersion(progress.version);
      setPercent(progress.percent);
      if (progress.updating) setPhase((p) => (p === 'checking' ? 'updating' : p));
    };
    watchers.add(watch);
    watch();
    void runUpdateOnce(
      config,
      (update) => publish({ version: update.version, updating: true }),
      (p) => publish({ percent: p }),
    ).then((outcome) => {
      if (mounted && outcome.outcome !== 'installed') setPhase('done');
    });
    return () => {
      mounted = false;
      watchers.delete(watch);
    };
  }, [active, config]);

  // The user goes on without the update: the host stops the download and
  // will not restart the program; the next start checks again.
  const skip = () => {
    publish({ skipped: true });
    setPhase('done');
    invoke('app_update_cancel').catch(() => {});
  };

  if (phase === 'done') return <>{children}</>;
  if (phase === 'checking') {
    return (
      <div className="cv-update-screen">
        <div className="cv-update-card cv-update-loading">正在启动…</div>
      </div>
    );
  }
  return (
    <div className="cv-update-screen" role="alertdialog" aria-live="polite" aria-labelledby="cv-update-title">
      <div className="cv-update-card">
        <div className="cv-update-eyebrow">软件更新</div>
        <h1 id="cv-update-title">正在更新到新版本 {version}，请稍候…</h1>
        <div className="cv-update-bar" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent ?? undefined}>
          <div
            className={percent === null ? 'cv-update-bar-fill cv-update-bar-indeterminate' : 'cv-update-bar-fill'}
            style={{ width: `${percent ?? 35}%` }}
          />
        </div>
        <p className="cv-update-foot">
          {percent === null ? '正在下载更新…' : `已下载 ${percent}%`}
          。更新完成后软件会自动重新打开，请不要关闭电脑。本机训练数据不受影响。
        </p>
        <button type="button" className="cv-update-skip" onClick={skip}>
          暂不更新，继续使用
        </button>
      </div>
    </div>
  );
}
