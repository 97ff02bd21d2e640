import { sanitizeFileName, shareCardFileName } from './shareFileName';

describe('sanitizeFileName', () => {
  it.each([
    ['小明', '小明'],
    ['a/b:c', 'a_b_c'],
    ['\\*?"<>|', '_______'],
    ['tab\there\u0085', 'tab_here_'],
    ['字'.repeat(60), '字'.repeat(48)],
    [`${'a'.repeat(47)}😀`, 'a'.repeat(47)],
  ])('%j → %j', (text, name) => {
    expect(sanitizeFileName(text)).toBe(name);
  });
});

it('names the card after the participant, the game and the local start day', () => {
  const startedAt = new Date(2026, 2, 5, 10, 30).toISOString();
  expect(shareCardFileName('小/明:', '节拍命中', startedAt)).toBe('小_明_-节拍命中-3月5日.png');
});
