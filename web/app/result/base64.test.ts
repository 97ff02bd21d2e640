import { base64ToBytes, bytesToBase64 } from './base64';

it.each([
  [[], ''],
  [[77], 'TQ=='],
  [[137, 80, 78, 71], 'iVBORw=='],
])('%o is %s', (bytes, text) => {
  expect(bytesToBase64(new Uint8Array(bytes))).toBe(text);
  expect([...base64ToBytes(text)]).toEqual(bytes);
});

it('round-trips more bytes than one chunk', () => {
  const bytes = new Uint8Array(0x8000 * 2 + 5).map((_, i) => (i * 7) & 255);
  expect(base64ToBytes(bytesToBase64(bytes))).toEqual(bytes);
});
