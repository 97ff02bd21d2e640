import type { StorageIssue } from '../lib/storageIssues';
import './StorageIssueBanner.css';

/** The data-saving reminder shown while a storage issue is pending. */
export default function StorageIssueBanner({ issue, onClose }: { issue: StorageIssue; onClose: () => void }) {
  return (
    <div className="rhythm-storage-issue" role="alert">
      <strong>数据保存提醒</strong>
      <span>{issue.message}</span>
      <button type="button" onClick={onClose}>
        关闭
      </button>
    </div>
  );
}
