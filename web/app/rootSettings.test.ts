import { FakeStorage, installFakeStorage } from '../host/testing/fakeStorage';
import {
  loadPlayMode,
  loadSelectedParticipantId,
  loadSmartTempo,
  PLAY_MODE_KEY,
  savePlayMode,
  saveSelectedParticipantId,
  saveSmartTempo,
  SELECTED_PARTICIPANT_KEY,
  SMART_TEMPO_KEY,
} from './rootSettings';

let storage: FakeStorage;
let restore: () => void;
beforeEach(() => {
  storage = new FakeStorage();
  restore = installFakeStorage(storage);
});
afterEach(() => restore());

describe('root settings in browser storage', () => {
  it.each([
    [PLAY_MODE_KEY, null, () => loadPlayMode(), 'levels'],
    [PLAY_MODE_KEY, 'free', () => loadPlayMode(), 'free'],
    [PLAY_MODE_KEY, 'something', () => loadPlayMode(), 'levels'],
    [SMART_TEMPO_KEY, null, () => loadSmartTempo(), true],
    [SMART_TEMPO_KEY, 'off', () => loadSmartTempo(), false],
    [SMART_TEMPO_KEY, 'on', () => loadSmartTempo(), true],
    [SELECTED_PARTICIPANT_KEY, null, () => loadSelectedParticipantId(), ''],
    [SELECTED_PARTICIPANT_KEY, 'p1', () => loadSelectedParticipantId(), 'p1'],
  ])('%s holding %s reads as the right value', (key, stored, load, expected) => {
    if (stored !== null) storage.setItem(key, stored);
    expect(load()).toBe(expected);
  });

  it('reads defaults when storage throws, and ignores failed writes', () => {
    storage.failReads = true;
    expect(loadPlayMode()).toBe('levels');
    expect(loadSmartTempo()).toBe(true);
    expect(loadSelectedParticipantId()).toBe('');
    storage.failReads = false;
    storage.setQuota(0);
    expect(() => {
      savePlayMode('free');
      saveSmartTempo(false);
      saveSelectedParticipantId('p1');
    }).not.toThrow();
  });

  it('writes the values as stored texts', () => {
    savePlayMode('free');
    saveSmartTempo(false);
    saveSelectedParticipantId('p9');
    expect([storage.getItem(PLAY_MODE_KEY), storage.getItem(SMART_TEMPO_KEY), storage.getItem(SELECTED_PARTICIPANT_KEY)]).toEqual([
      'free',
      'off',
      'p9',
    ]);
  });
});
