import { KEY_BINDINGS_SAME, LEFT_PEDAL_CONFLICT, RIGHT_PEDAL_CONFLICT } from '../../engine/keyBindings';
import { defaultDualConfig } from './dualRhythmConfig';
import {
  CAPTURE_CANCELLED, CAPTURE_MODIFIER, captureTapKeyStep, patchedDualConfig, previewDots, savedBothKeys, savedHandKey,
} from './dualSettingsModel';

const keys = { left: 'KeyA', right: 'KeyL' };

describe('patchedDualConfig', () => {
  it.each([
    ['guided', 'notation'], ['free', 'notation'], ['freePlay', 'mixed'],
  ])('in %s practice the mode becomes %s', (practiceMode, mode) => {
    const config = { ...defaultDualConfig, mode: 'mixed', practiceMode };
    expect(patchedDualConfig(config, { leftVoice: 'tom' })).toMatchObject({ leftVoice: 'tom', mode });
  });
});

describe('captureTapKeyStep', () => {
  it.each([
    ['a repeat', { code: 'KeyJ', repeat: true }, { kind: 'ignore' }],
    ['Escape', { code: 'Escape' }, { kind: 'cancel', message: CAPTURE_CANCELLED }],
    ['a modifier', { code: 'KeyJ', ctrlKey: true }, { kind: 'error', message: CAPTURE_MODIFIER }],
    ['the other hand key', { code: 'KeyL' }, { kind: 'error', message: KEY_BINDINGS_SAME }],
    ['a pedal of the other side', { code: 'KeyP' }, { kind: 'error', message: RIGHT_PEDAL_CONFLICT }],
    ['a free key', { code: 'KeyJ' }, { kind: 'save', candidate: { left: 'KeyJ', right: 'KeyL' } }],
  ])('left hand, %s', (_name, event, step) => {
    expect(captureTapKeyStep(event, 'left', keys, { right: 'KeyJ' === event.code ? 'F20' : 'KeyP' })).toEqual(step);
  });

  it('reports a pedal conflict with the new key', () => {
    expect(captureTapKeyStep({ code: 'KeyK' }, 'right', keys, { left: 'KeyK' })).toEqual({ kind: 'error', message: LEFT_PEDAL_CONFLICT });
  });
});

it('writes the save messages', () => {
  expect(savedHandKey('right', 'KeyJ')).toBe('已保存：右手使用 J。');
  expect(savedBothKeys(keys)).toBe('已保存：左手 A，右手 L。');
});

it('places the preview dots', () => {
  expect(previewDots(2).slice(0, 3)).toEqual([{ left: 0, onBeat: true }, { left: 12.5, onBeat: false }, { left: 25, onBeat: true }]);
  expect(previewDots(3)).toHaveLength(12);
});
