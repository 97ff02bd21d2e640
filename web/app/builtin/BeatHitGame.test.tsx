import { screen } from '@testing-library/react';
import { INPUT_GRACE_MS } from '../../engine/inputHorizon';
import { BeatHitGame } from './BeatHitGame';
import { installGameClock, restoreGameClock, startRound } from '../../gameKit/testing/playRound';

beforeEach(installGameClock);
afterEach(restoreGameClock);

const props = { startLevel: 2, bpm: 60, durationSeconds: 6, soundMode: 'classic' as const, musicVolume: 100 };

it('shows the pre-start countdown with its title first', async () => {
  const { render } = await import('@testing-library/react');
  render(<BeatHitGame {...props} cancel={vi.fn()} finish={vi.fn()} />);
  expect(document.querySelector('.training-screen.countdown')).toHaveTextContent('节拍命中训练即将开始3');
});

it('plays a round: feedback per tap, combo, flash, missed and extra taps, then every trial to finish', async () => {
  const finish = vi.fn();
  const round = await startRound(<BeatHitGame {...props} cancel={vi.fn()} finish={finish} />, 60);
  const slot = () => document.querySelector('.rp-sync-fb-slot') as HTMLElement;
  const flashes = () => document.querySelectorAll('.rp-sync-flash').length;

  expect(screen.getByLabelText('剩余 6 拍，已完成 0 拍')).toBeInTheDocument();
  expect(screen.getByRole('button', { name: 'Ⅱ 暂停' })).toBeInTheDocument();
  expect(flashes()).toBe(0);

  round.runTo(round.beatAt(0));
  round.press();
  expect(slot()).toHaveTextContent('完美');
  expect(flashes()).toBe(1);

  round.runTo(round.beatAt(1) + 64);
  round.press();
  expect(slot()).toHaveTextContent('晚了');
  expect(screen.getByLabelText('连击 2 次')).toBeInTheDocument();
  expect(round.screenRoot()).toHaveClass('combo-active');
  expect(round.screenRoot().style.getPropertyValue('--combo-heat')).toBe('0.2');

  round.runTo(round.beatAt(1) + 1064);
  expect(slot()).toBeEmptyDOMElement();

  round.runTo(round.beatAt(2) + 501 + INPUT_GRACE_MS);
  expect(slot()).toHaveTextContent('漏拍');
  expect(screen.getByLabelText('连击 0 次')).toBeInTheDocument();
  expect(round.screenRoot()).not.toHaveClass('combo-active');

  round.runTo(round.beatAt(3) - 200);
  round.press();
  expect(slot()).toHaveTextContent('MISS');
  round.runTo(round.beatAt(3) + 10);
  round.press();
  expect(slot()).toHaveTextContent('多拍了');

  round.runTo(round.beatAt(5) + 1800);
  expect(finish).toHaveBeenCalledTimes(1);
  const [trials, startedAt] = finish.mock.calls[0];
  expect(trials.map((t: { timingErrorMs: number; inputSource: string }) => [t.timingErrorMs, t.inputSource])).toEqual([
    [0, 'screen'], [64, 'screen'], [500, 'none'], [-200, 'screen'], [500, 'none'], [500, 'none'],
  ]);
  expect(typeof startedAt).toBe('string');
});
