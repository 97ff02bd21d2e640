// Reading a game's feedback text: the timing error it names and its short title.

const SIGNED_ERROR = /([+-])(\d+)\s*ms/;
const PLAIN_ERROR = /(\d+)\s*ms/;
const EARLY_WORDS = ['早', '提前', '不足', '左侧'];
const NUMBER_WITH_UNIT = /\s*[+-]?\d+\s*ms/g;
const SEPARATOR = ' · ';

/** The timing error a feedback text names, negative when early; null when it names none. */
export function feedbackErrorMs(text: string): number | null {
  const signed = SIGNED_ERROR.exec(text);
  if (signed) return (signed[1] === '-' ? -1 : 1) * Number(signed[2]);
  const plain = PLAIN_ERROR.exec(text);
  if (!plain) return null;
  const value = Number(plain[1]);
  return EARLY_WORDS.some((word) => text.includes(word)) ? -value : value;
}

/** The first segment of a feedback text without its numbers; "PERFECT" reads "完美". */
export function feedbackTitle(text: string): string {
  const cut = text.indexOf(SEPARATOR);
  const head = (cut === -1 ? text : text.slice(0, cut)).replace(NUMBER_WITH_UNIT, '').trim();
  return head === 'PERFECT' ? '完美' : head;
}

/** Left position of the meter's marker in percent: the middle is on time, ±150 ms reaches 4 % or 96 %. */
export function meterPercent(errorMs: number): number {
  return 50 + Math.min(1, Math.max(-1, errorMs / 150)) * 46;
}
