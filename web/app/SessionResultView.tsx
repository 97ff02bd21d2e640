// A plain stand-in for the full result page (score card, trend chart, share
// card), which replaces this file with the same properties.
import type { SessionRecord } from '../frame/trainingTypes';
import './SessionResultView.css';

export interface SessionResultViewProps {
  participantName: string;
  gameName: string;
  params: string;
  session: SessionRecord;
  history: SessionRecord[];
  saveFailed: boolean;
  statusLine?: string;
  extraAction?: { label: string; onClick: () => void };
  onAgain?: () => void;
  onAdjust?: () => void;
  onHome: () => void;
  brainTag?: string;
}

export default function SessionResultView(props: SessionResultViewProps) {
  const { participantName, gameName, params, saveFailed, statusLine, extraAction, onAgain, onAdjust, onHome } = props;
  return (
    <main className="rs-page">
      <header className="rs-head">
        <span className="rs-mark">{saveFailed ? '!' : '✓'}</span>
        <div>
          <h1>
            {participantName} · {gameName}
          </h1>
          <small>
            {params}
            {saveFailed && ' · 保存失败'}
          </small>
        </div>
      </header>
      {saveFailed && (
        <p className="rs-warning" role="alert">
          本次记录还没有写入主数据文件，请不要退出 App，并重新完成一次训练。
        </p>
      )}
      {statusLine && <p className="rs-status">{statusLine}</p>}
      <div className="rs-actions">
        {extraAction && (
          <button type="button" className="rs-primary" onClick={extraAction.onClick}>
            {extraAction.label}
          </button>
        )}
        {onAgain && (
          <button type="button" className={extraAction ? undefined : 'rs-primary'} onClick={onAgain}>
            再来一次
          </button>
        )}
        {onAdjust && (
          <button type="button" onClick={onAdjust}>
            调整参数
          </button>
        )}
        <button type="button" onClick={onHome}>
          返回首页
        </button>
      </div>
    </main>
  );
}
