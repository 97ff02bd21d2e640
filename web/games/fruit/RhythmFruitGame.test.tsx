import { INPUT_GRACE_MS } from '../../engine/inputHorizon';
import { fireEvent, render, screen } from '@testing-library/react';
import { installGameClock, restoreGameClock, startRound } from '../../gameKit/testing/playRound';
import RhythmFruitGame from './RhythmFruitGame';

beforeEach(installGameClock);
afterEach(restoreGameClock);

const props = { startLevel: 2, bpm: 60, durationSeconds: 10, soundMode: 'classic' as const, musicVolume: 100 };

function game(overrides: Partial<typeof props> = {}) {
  const finish = vi.fn();
  const cancel = vi.fn();
  return { finish, cancel, element: <RhythmFruitGame {...props} {...overrides} cancel={cancel} finish={finish} /> };
}

const track = () => screen.getByRole('button', { name: '节拍切水果区域' });
const feedbackSlot = () => document.querySelector('.fruit-feedback') as HTMLElement;
const fruits = () => Array.from(document.querySelectorAll<HTMLElement>('.flying-fruit'));
const cutFruits = () => document.querySelectorAll('.flying-fruit-sprite.sliced').length;
const slash = () => document.querySelector('.fruit-slash');
const flash = () => document.querySelector('.fruit-flash');

it('counts down with its caption first', () => {
  render(game().element);
  expect(document.querySelector('.training-screen.countdown')).toHaveTextContent('节拍切水果即将开始3');
  expect(fruits()).toHaveLength(0);
});

it('cuts the wave of a hit beat, and shows each report as the table says', async () => {
  const { element, finish } = game();
  const round = await startRound(element, 60);
  const root = document.querySelector('.training-screen') as HTMLElement;
  expect(root).toHaveClass('fruit-rhythm-game');
  expect(root).toHaveAttribute('data-paused', 'false');
  expect(screen.getByLabelText('剩余 10 拍，已完成 0 拍')).toBeInTheDocument();
  expect(slash()).toBeNull();

  // the wave of beat 0 peaks on the beat, whole
  round.runTo(round.beatAt(0));
  expect(fruits()).toHaveLength(2);
  expect(fruits()[0].style.top).toBe('27%');
  expect(cutFruits()).toBe(0);

  // a perfect tap on the track: one tap, cut wave, flash, slash
  fireEvent.click(track());
  expect(feedbackSlot()).toHaveTextContent('完美');
  expect(cutFruits()).toBe(2);
  expect(flash()).not.toBeNull();
  expect(slash()).not.toBeNull();

  // the next wave rises whole
  round.runTo(round.beatAt(1) - 300);
  expect(cutFruits()).toBe(0);

  // 200 ms early at this level is graded miss: slash, but the wave stays whole
  round.runTo(round.beatAt(1) - 200);
  const firstSlash = slash();
  const firstFlash = flash();
  fireEvent.click(screen.getByRole('main'));
  expect(feedbackSlot()).toHaveTextContent('早了');
  expect(slash()).not.toBe(firstSlash);
  expect(flash()).toBe(firstFlash);
  round.runTo(round.beatAt(1));
  expect(cutFruits()).toBe(0);

  // beat 1 was taken by the miss; beat 2 passes untouched
  round.runTo(round.beatAt(2) + 520 + INPUT_GRACE_MS);
  expect(feedbackSlot()).toHaveTextContent('漏拍');
  const afterMiss = slash();

  // a late hit on beat 3, then an extra tap
  round.runTo(round.beatAt(3) + 60);
  fireEvent.click(track());
  expect(feedbackSlot()).toHaveTextContent('晚了');
  expect(cutFruits()).toBe(2);
  expect(slash()).not.toBe(afterMiss);
  round.runTo(round.beatAt(3) + 100);
  const beforeExtra = slash();
  fireEvent.click(track());
  expect(feedbackSlot()).toHaveTextContent('多拍了');
  expect(slash()).not.toBe(beforeExtra);

  round.runTo(round.beatAt(9) + 1800);
  expect(finish).toHaveBeenCalledTimes(1);
  const [trials, startedAt] = finish.mock.calls[0];
  expect(trials.map((t: { timingErrorMs: number; inputSource: string }) => [t.timingErrorMs, t.inputSource])).toEqual([
    [0, 'screen'], [-200, 'screen'], [500, 'none'], [60, 'screen'],
    [500, 'none'], [500, 'none'], [500, 'none'], [500, 'none'], [500, 'none'], [500, 'none'],
  ]);
  expect(new Date(startedAt).toISOString()).toBe(startedAt);
});

it('adds a fruit for every five in a row and warms the stage', async () => {
  const { element } = game({ durationSeconds: 0 });
  const round = await startRound(element, 60);
  expect(screen.getByLabelText('第 0 拍')).toBeInTheDocument();
  for (let k = 0; k < 5; k += 1) {
    round.runTo(round.beatAt(k));
    fireEvent.click(track());
  }
  const root = document.querySelector('.training-screen') as HTMLElement;
  expect(root).toHaveClass('combo-active');
  expect(root.style.getPropertyValue('--fruit-heat')).toBe('0.5');
  round.runTo(round.beatAt(5) - 400);
  expect(fruits()).toHaveLength(3);
  expect(screen.getByLabelText('连击 5 次')).toBeInTheDocument();
  expect(screen.getByLabelText('第 5 拍')).toBeInTheDocument();
});

it('pauses from its button and saves what was played from the pause dialog', async () => {
  const { element, finish } = game();
  const round = await startRound(element, 60);
  round.runTo(round.beatAt(0));
  fireEvent.click(track());
  fireEvent.click(screen.getByRole('button', { name: 'Ⅱ 暂停' }));
  expect(document.querySelector('.training-screen')).toHaveAttribute('data-paused', 'true');
  fireEvent.click(screen.getByRole('button', { name: '结束并保存本次练习' }));
  expect(finish).toHaveBeenCalledTimes(1);
  expect(finish.mock.calls[0][0]).toHaveLength(1);
});
