// User-facing texts of the training-data store, kept together so the
// storage-issue banner and the save failures stay consistent.

import type { SetAsideLines } from '../host/trainingFiles';

export const trainingDataMessages = {
  cacheUnreadable: '浏览器恢复缓存无法读取，当前显示的数据可能不完整。',
  cacheUnwritable: '浏览器恢复缓存写入失败，请检查本机存储空间。',
  fileUnreadablePartialCache:
    '主数据文件读取失败，当前只显示恢复缓存中最近的训练记录，较早记录仍在数据文件里。请勿新增训练，并联系技术支持。',
  fileUnreadableWholeCache: '主数据文件读取失败，当前使用浏览器恢复缓存。请尽快导出加密备份。',
  saveWhileBlocked: '主数据文件目前无法读取，为保护已有训练记录，本次不写入。请重启 App 后再试。',
  saveWhileBlockedError: '主数据文件无法读取，已暂停保存以保护已有记录',
  fileUnwritable: '主数据文件保存失败，数据仅暂存在浏览器恢复缓存中。请勿关闭 App，并立即导出加密备份。',
  fileUnwritableError: '主数据文件保存失败，请检查本机存储空间后重试',
  // Said instead of fileUnwritable when the recovery cache refused this data too.
  fileAndCacheUnwritable:
    '主数据文件保存失败，浏览器恢复缓存也无法写入，本次数据没有保存下来（之前暂存在恢复缓存中的记录仍在）。请勿关闭 App，释放本机存储空间后再继续训练。',
  browserSaveError: '数据保存失败，请检查浏览器存储空间',
  verifyFailed: '训练记录写入后未能校验，请在完成页重新保存本次记录。',
  verifyFailedError: '训练记录写入校验失败',
  // Recoveries the store makes on its own instead of blocking or losing data.
  legacyUnreadable: '旧版单用户训练数据已损坏，已忽略这份旧数据。',
  cacheSessionsRestored: '发现仅保存在浏览器恢复缓存中的训练记录，已补写到主数据文件。',
  invalidEntriesDropped: '训练数据中有无法识别的空条目，已自动移除。',
  tornLineDropped: '上次退出时有一条训练记录未写完，已将这条不完整的记录移除；已保存的训练记录不受影响。',
} as const;

/** "2024年5月1日 16:05" in local time; the text itself when it is no time. */
function localTime(startedAt: string): string {
  const at = new Date(startedAt);
  if (Number.isNaN(at.getTime())) return startedAt;
  const minutes = String(at.getMinutes()).padStart(2, '0');
  return `${at.getFullYear()}年${at.getMonth() + 1}月${at.getDate()}日 ${at.getHours()}:${minutes}`;
}

/** Which damaged records the host moved out of the log, and where they are kept. */
export function linesSetAsideMessage(setAside: SetAsideLines): string {
  const which = setAside.lines
    .map(({ line, startedAt }) => (startedAt ? `第 ${line} 行（${localTime(startedAt)} 开始的训练）` : `第 ${line} 行`))
    .join('、');
  return (
    `训练记录文件中有 ${setAside.lines.length} 条记录已损坏，无法读取：${which}。` +
    `已将其原样移到 ${setAside.file} 保存，其余训练记录已正常载入，可以继续训练。如需找回这条记录，请联系技术支持。`
  );
}
