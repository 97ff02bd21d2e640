import { onStorageIssue, reportStorageIssue, STORAGE_ISSUE_EVENT, type StorageIssue } from './storageIssues';

describe('storage issues', () => {
  it('reports an issue with an id and time, on the window event, until unsubscribed', () => {
    const seen: StorageIssue[] = [];
    const raw: Event[] = [];
    window.addEventListener(STORAGE_ISSUE_EVENT, (e) => raw.push(e));
    const stop = onStorageIssue((issue) => seen.push(issue));

    const first = reportStorageIssue('账号数据文件读取失败，当前使用浏览器恢复缓存。');
    expect(first.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(new Date(first.occurredAt).toISOString()).toBe(first.occurredAt);
    expect(seen).toEqual([first]);
    expect((raw[0] as CustomEvent).detail).toEqual(first);

    stop();
    const second = reportStorageIssue('x');
    expect(second.id).not.toBe(first.id);
    expect(seen).toHaveLength(1);
  });
});
