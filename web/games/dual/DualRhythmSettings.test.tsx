import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { defaultAudioVolumes, type AudioVolumes } from '../../engine/audioVolumes';
import { KEY_BINDINGS_KEY, KEY_BINDINGS_SAME, LEFT_PEDAL_CONFLICT, PEDAL_BINDINGS_KEY } from '../../engine/keyBindings';
import { dispatchInputCaptureStart } from '../../engine/inputCapture';
import { breakStorage } from '../../engine/testing/storage';
import { defaultDualConfig, type DualRhythmConfig } from './dualRhythmConfig';
import { DualRhythmSettings } from './DualRhythmSettings';
import { CAPTURE_CANCELLED, KEYS_NOT_SAVED } from './dualSettingsModel';

vi.mock('../../engine/soundPreview', () => ({ previewDrumVoice: vi.fn(() => Promise.resolve()) }));

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

let latest: DualRhythmConfig;
let setConfig: (config: DualRhythmConfig) => void;

function Harness({ initial }: { initial: DualRhythmConfig }) {
  const [config, set] = useState(initial);
  const [volumes, setVolumes] = useState<AudioVolumes>({ ...defaultAudioVolumes });
  latest = config;
  setConfig = set;
  return <DualRhythmSettings dualRhythmConfig={config} setDualRhythmConfig={set} rhythmBpm={72} audioVolumes={volumes} setAudioVolumes={setVolumes} />;
}

const setup = (fields: Partial<DualRhythmConfig> = {}) => render(<Harness initial={{ ...defaultDualConfig, ...fields }} />);
const button = (name: string | RegExp) => screen.getByRole('button', { name });
const openKeys = () => fireEvent.click(screen.getByText('按键与声音'));
const press = (code: string, init: KeyboardEventInit = {}) => {
  const event = new KeyboardEvent('keydown', { code, key: code, cancelable: true, ...init });
  act(() => {
    window.dispatchEvent(event);
  });
  return event.defaultPrevented;
};
const status = () => document.querySelector('.dual-key-status') as HTMLElement;

describe('notation part', () => {
  it('swaps the notes, leaving no combination selected', () => {
    setup({ leftNote: 'quarter', rightNote: 'sixteenth' });
    expect(screen.getByText('一拍 = 一个四分音符，两只手共用 72 BPM。')).toBeInTheDocument();
    expect(button('四分 / 十六分，左手每拍 1 下，右手每拍 4 下')).toHaveAttribute('aria-pressed', 'true');
    fireEvent.click(button('左右节奏互换'));
    expect(latest).toMatchObject({ leftNote: 'sixteenth', rightNote: 'quarter' });
    expect(button('左手：十六分音符，每拍 4 下')).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getAllByRole('button', { pressed: true }).filter((b) => b.getAttribute('aria-label')?.includes('，左手每拍'))).toHaveLength(0);
  });

  it.each([
    ['a note', () => fireEvent.click(button('右手：八分三连音，每拍 3 下')), { rightNote: 'eighthTriplet' }],
    ['a combination', () => fireEvent.click(button('八分 / 十六分，左手每拍 2 下，右手每拍 4 下')), { leftNote: 'eighth', rightNote: 'sixteenth' }],
  ])('choosing %s plays notation', (_name, act, fields) => {
    setup({ mode: 'mixed' });
    act();
    expect(latest).toMatchObject({ ...fields, mode: 'notation' });
  });

  it('describes the four-beat preview', () => {
    setup({ leftNote: 'eighth', rightNote: 'eighthTriplet' });
    expect(screen.getByRole('img')).toHaveAccessibleName(
      '四拍预览：左手八分音符，每拍 2 下；右手八分三连音，每拍 3 下；两手在每拍起点同时击打。',
    );
    expect(document.querySelectorAll('.dual-preview-track.right .dual-preview-dot')).toHaveLength(12);
  });
});

describe('keys and sound', () => {
  it('captures a new key, refusing the other hand key first', () => {
    setup();
    openKeys();
    const announced = vi.fn();
    window.addEventListener('rhythm-input-capture-start', announced);
    fireEvent.click(button('左手拍击键：A，点击更改'));
    window.removeEventListener('rhythm-input-capture-start', announced);
    expect((announced.mock.calls[0][0] as CustomEvent).detail).toBe('keyboard');
    expect(status()).toHaveTextContent('请按左手的新按键');
    expect(press('KeyL')).toBe(true);
    expect(status()).toHaveTextContent(KEY_BINDINGS_SAME);
    expect(status()).toHaveClass('error');
    press('KeyJ', { ctrlKey: true });
    expect(status()).toHaveTextContent('请直接按一个键');
    press('KeyJ');
    expect(status()).toHaveTextContent('已保存：左手使用 J。');
    expect(JSON.parse(localStorage.getItem(KEY_BINDINGS_KEY) ?? '{}')).toEqual({ left: 'KeyJ', right: 'KeyL' });
    expect(screen.getByText('左手 J · 右手 L')).toBeInTheDocument();
    expect(press('KeyK')).toBe(false);
  });

  it.each([
    ['Escape', () => press('Escape')],
    ['the cancel button', () => fireEvent.click(button('取消设置（Esc）'))],
    ['leaving the window', () => act(() => void window.dispatchEvent(new Event('blur')))],
  ])('stops a capture through %s', (_name, stop) => {
    setup();
    openKeys();
    fireEvent.click(button('右手拍击键：L，点击更改'));
    stop();
    expect(status()).toHaveTextContent(CAPTURE_CANCELLED);
    expect(button('右手拍击键：L，点击更改')).toHaveAttribute('aria-pressed', 'false');
  });

  it('stops quietly for another panel, and leaves keys alone once the section is closed', () => {
    setup();
    openKeys();
    fireEvent.click(button('右手拍击键：L，点击更改'));
    act(() => dispatchInputCaptureStart('pedal'));
    expect(button('右手拍击键：L，点击更改')).toHaveAttribute('aria-pressed', 'false');
    fireEvent.click(button('右手拍击键：L，点击更改'));
    openKeys();
    expect(press('KeyJ')).toBe(false);
    expect(localStorage.getItem(KEY_BINDINGS_KEY)).toBeNull();
  });

  it('refuses the reset when a pedal holds one of the keys', () => {
    localStorage.setItem(PEDAL_BINDINGS_KEY, JSON.stringify({ left: 'KeyL' }));
    localStorage.setItem(KEY_BINDINGS_KEY, JSON.stringify({ left: 'KeyQ', right: 'KeyW' }));
    setup();
    openKeys();
    fireEvent.click(button('左手拍击键：Q，点击更改'));
    fireEvent.click(button('恢复 A / L'));
    expect(status()).toHaveTextContent(LEFT_PEDAL_CONFLICT);
    expect(button('左手拍击键：Q，点击更改')).toHaveAttribute('aria-pressed', 'true');
  });

  it('resets to A and L, and reports a failed save', () => {
    localStorage.setItem(KEY_BINDINGS_KEY, JSON.stringify({ left: 'KeyQ', right: 'KeyW' }));
    setup();
    openKeys();
    fireEvent.click(button('恢复 A / L'));
    expect(status()).toHaveTextContent('已保存：左手 A，右手 L。');
    breakStorage(['setItem']);
    fireEvent.click(button('左手拍击键：A，点击更改'));
    press('KeyJ');
    expect(status()).toHaveTextContent(KEYS_NOT_SAVED);
    expect(button('左手拍击键：A，点击更改')).toHaveAttribute('aria-pressed', 'false');
  });

  it('sets voices and the tap sound', () => {
    setup({ mode: 'preset' });
    openKeys();
    fireEvent.click(screen.getAllByRole('button', { name: /闭镲/ })[1]);
    expect(latest).toMatchObject({ rightVoice: 'hihat', mode: 'notation' });
    fireEvent.click(screen.getByRole('checkbox', { name: '拍击发声' }));
    expect(latest.tapSoundEnabled).toBe(true);
    fireEvent.change(screen.getByRole('slider'), { target: { value: '150' } });
    expect(screen.getByText('150%')).toBeInTheDocument();
  });

  it('shows only keys and sound for free drumming, opening them when the mode switches', () => {
    setup();
    expect(screen.getByText('双手基本功')).toBeInTheDocument();
    expect((document.querySelector('.dual-keys-sound') as HTMLDetailsElement).open).toBe(false);
    act(() => setConfig({ ...latest, practiceMode: 'freePlay', mode: 'mixed' }));
    expect(screen.queryByText('双手基本功')).toBeNull();
    expect(screen.queryByRole('checkbox', { name: '拍击发声' })).toBeNull();
    expect((document.querySelector('.dual-keys-sound') as HTMLDetailsElement).open).toBe(true);
    fireEvent.click(screen.getAllByRole('button', { name: /桶鼓/ })[0]);
    expect(latest).toMatchObject({ leftVoice: 'tom', mode: 'mixed' });
  });
});
