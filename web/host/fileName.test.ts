import { safeFileName } from './fileName';

describe('safeFileName', () => {
  it.each([
    ['节奏报告-小明.pdf', '节奏报告-小明.pdf'],
    ['../../etc/passwd', '_.._etc_passwd'],
    ['a/b\\c:d*e?f"g<h>i|j.png', 'a_b_c_d_e_f_g_h_i_j.png'],
    ['tab\tand\nnewline.png', 'tab_and_newline.png'],
    ['  .hidden.png  ', 'hidden.png'],
    ['report.pdf. . ', 'report.pdf'],
    ['', 'file'],
    ['///', 'file'],
    ['CON.pdf', '_CON.pdf'],
    ['lpt1', '_lpt1'],
    ['console.pdf', 'console.pdf'],
  ])('%j → %j', (input, expected) => {
    expect(safeFileName(input)).toBe(expected);
  });

  it('caps the length and keeps the extension', () => {
    const name = safeFileName(`${'长'.repeat(300)}.pdf`);
    expect([...name]).toHaveLength(120);
    expect(name.endsWith('长.pdf')).toBe(true);
  });

  it('uses the fallback given', () => {
    expect(safeFileName('..', 'share-card.png')).toBe('share-card.png');
  });
});
