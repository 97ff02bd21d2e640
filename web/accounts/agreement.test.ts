import { FakeStorage, installFakeStorage } from '../host/testing/fakeStorage';
import { acceptAgreement, hasAcceptedAgreement } from './agreement';

describe('agreement acceptance', () => {
  let storage: FakeStorage;
  let restore: () => void;
  beforeEach(() => {
    storage = new FakeStorage();
    restore = installFakeStorage(storage);
  });
  afterEach(() => restore());

  it.each([
    [null, false], ['1', true], ['2', true], ['0', false], ['', false], [' ', false], ['yes', false], ['0.5', false], ['1.0', true],
  ])('stored %j → accepted %s', (value, accepted) => {
    if (value !== null) storage.setItem('cv-rhythm-agreement', value);
    expect(hasAcceptedAgreement()).toBe(accepted);
  });

  it('stores "1" on acceptance', () => {
    acceptAgreement();
    expect(storage.getItem('cv-rhythm-agreement')).toBe('1');
    expect(hasAcceptedAgreement()).toBe(true);
  });

  it('counts unreadable storage as not accepted and ignores a failed write', () => {
    storage.setItem('cv-rhythm-agreement', '1');
    storage.failReads = true;
    expect(hasAcceptedAgreement()).toBe(false);
    storage.failReads = false;
    storage.clear();
    storage.setQuota(0);
    expect(() => acceptAgreement()).not.toThrow();
  });
});
