import type { ReactNode } from 'react';
import './PendingView.css';

/** The place of a page that is not part of the program yet. */
export default function PendingView({ topBar, back }: { topBar?: ReactNode; back: () => void }) {
  return (
    <main className="rhythm-pending-view">
      {topBar}
      <div className="rhythm-pending-body">
        <p>这个功能暂未开放。</p>
        <button type="button" onClick={back}>
          返回首页
        </button>
      </div>
    </main>
  );
}
