import { linesSetAsideMessage } from './trainingDataMessages';

describe('linesSetAsideMessage', () => {
  const file = '/home/u/.local/share/app/training/a/sessions.damaged-20260305T080000Z.jsonl';
  const at = new Date(2024, 4, 1, 16, 5).toISOString(); // local 2024-05-01 16:05

  it.each([
    { lines: [{ line: 2, startedAt: null }], says: ['有 1 条记录已损坏', '第 2 行。'] },
    { lines: [{ line: 7, startedAt: at }], says: ['第 7 行（2024年5月1日 16:05 开始的训练）'] },
    {
      lines: [
        { line: 3, startedAt: null },
        { line: 9, startedAt: '2024-13-45' },
      ],
      says: ['有 2 条记录已损坏', '第 3 行、第 9 行（2024-13-45 开始的训练）'],
    },
  ])('names each record set aside and where it is kept: $says', ({ lines, says }) => {
    const text = linesSetAsideMessage({ file, lines });
    for (const part of [...says, file, '其余训练记录已正常载入']) expect(text).toContain(part);
    expect(text).not.toContain('重启');
  });
});
