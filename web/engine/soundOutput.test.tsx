import { act, render, screen } from '@testing-library/react';
import { NoSoundNotice } from './NoSoundNotice';
import { installFakeHost, removeFakeHost } from '../host/testing/fakeHost';

afterEach(() => removeFakeHost());

describe('NoSoundNotice', () => {
  it.each<[string, (() => void) | undefined, boolean]>([
    ['no sound output', () => installFakeHost().handle('has_audio_output', false), true],
    ['a sound output', () => installFakeHost().handle('has_audio_output', true), false],
    ['a host that cannot answer', () => installFakeHost().handle('has_audio_output', () => { throw 'gone'; }), false],
    ['a plain browser', undefined, false],
  ])('%s', async (_name, host, shown) => {
    host?.();
    render(<NoSoundNotice text="听不到" />);
    // the host's answer settles after the first render
    await act(async () => undefined);
    expect(screen.queryByRole('alert') !== null).toBe(shown);
  });
});
