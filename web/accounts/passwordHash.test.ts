import { constantTimeEqual, DUMMY_SALT, hashPassword, newSalt, PBKDF2_ITERATIONS } from './passwordHash';

describe('hashPassword', () => {
  // Known answers from an independent implementation (Python's hashlib):
  //   python3 -c 'import hashlib;print(hashlib.pbkdf2_hmac("sha256", PASSWORD.encode("utf-8"),
  //     SALT.encode(), 310000, 32).hex())'
  // The salt enters as the UTF-8 bytes of its 32 hex characters.
  it.each([
    ['correct horse 8', '0123456789abcdef0123456789abcdef', '6cddab30e625eaa854a63147d1ff52eb4ea990ad7990e217b0cda9f19e69fd38'],
    ['密码Pässwörd', 'a1b2c3d4e5f60718293a4b5c6d7e8f90', '88715ffaed5d491df29280e4525c84570c7ae010ebd0fababd131d3e2cdcded9'],
  ])('PBKDF2-HMAC-SHA-256 of %j with salt %s', async (password, salt, expected) => {
    expect(PBKDF2_ITERATIONS).toBe(310000);
    await expect(hashPassword(password, salt)).resolves.toBe(expected);
  });
});

describe('salts', () => {
  it('are 32 lowercase hex characters and differ each time', () => {
    const a = newSalt();
    expect(a).toMatch(/^[0-9a-f]{32}$/);
    expect(newSalt()).not.toBe(a);
    expect(DUMMY_SALT).toMatch(/^[0-9a-f]{32}$/);
  });
});

describe('constantTimeEqual', () => {
  it.each([
    ['abc', 'abc', true],
    ['', '', true],
    ['abc', 'abd', false],
    ['abc', 'ab', false],
    ['ab', 'abc', false],
    ['Abc', 'abc', false],
  ])('%j vs %j → %s', (a, b, expected) => {
    expect(constantTimeEqual(a, b)).toBe(expected);
  });
});
