import { act, fireEvent, render, screen } from '@testing-library/react';
import { installGameClock, restoreGameClock, startRound } from '../../gameKit/testing/playRound';
import { FakeAudioContext } from '../../engine/testing/fakeAudio';
import type { DrumPose } from './drumMotion';
import RhythmDrumGame from './RhythmDrumGame';

const scene = vi.hoisted(() => ({
  frames: [] as { pose: DrumPose; color: string }[],
  built: 0,
  disposed: 0,
}));

vi.mock('./drumScene', () => ({
  createDrumScene: () => {
    scene.built += 1;
    return {
      resize: () => undefined,
      render: (pose: DrumPose, color: string) => scene.frames.push({ pose: structuredClone(pose), color }),
      dispose: () => {
        scene.disposed += 1;
      },
    };
  },
}));

beforeEach(() => {
  installGameClock();
  scene.frames = [];
  scene.built = 0;
  scene.disposed = 0;
});
afterEach(restoreGameClock);

const props = { startLevel: 2, bpm: 60, durationSeconds: 8, soundMode: 'classic' as const, musicVolume: 100, effectsVolume: 100 };
const BPM = 60;

function game(overrides: Partial<typeof props> = {}) {
  const finish = vi.fn();
  const cancel = vi.fn();
  return { finish, cancel, element: <RhythmDrumGame {...props} {...overrides} cancel={cancel} finish={finish} /> };
}

const feedbackSlot = () => document.querySelector('.drum-feedback') as HTMLElement;
const hitButton = () => screen.getByRole('button', { name: '击鼓' });
const lastPose = () => scene.frames[scene.frames.length - 1].pose;
/** Oscillators of the hit thumps: contexts that only ever played one 96 or 118 Hz sine. */
const thumps = () =>
  FakeAudioContext.instances
    .flatMap((c) => c.oscillators())
    .filter((o) => o.frequency.events.some((e) => e.kind === 'exp' && e.value === 42));

/** A space-bar tap stamped with the page clock, as a browser stamps it. */
function pressSpace() {
  for (const type of ['keydown', 'keyup']) {
    const event = new KeyboardEvent(type, { code: 'Space', key: ' ', bubbles: true });
    Object.defineProperty(event, 'timeStamp', { value: performance.now() });
    act(() => {
      window.dispatchEvent(event);
    });
  }
}

it('counts down on a screen of its own first', () => {
  render(game().element);
  const countdown = document.querySelector('.training-screen.drum-countdown');
  expect(countdown).toHaveTextContent('节奏鼓阵即将开始');
  expect(countdown).toHaveTextContent('3');
  expect(countdown).toHaveTextContent('鼓点到达鼓面时拍击');
  expect(scene.built).toBe(0);
});

it('plays a round: strikes, thumps, feedback, score, and hands every trial back unchanged', async () => {
  const { element, finish } = game();
  const round = await startRound(element, BPM);
  const root = () => document.querySelector('.training-screen') as HTMLElement;
  expect(root()).toHaveClass('drum-rhythm-game', 'drum-live-stage');
  expect(root()).toHaveAttribute('data-paused', 'false');
  expect(screen.getByRole('main', { name: '节奏鼓阵击打区域' })).toBeInTheDocument();
  expect(screen.getByText('木鼓练习')).toBeInTheDocument();
  expect(screen.getByLabelText('剩余 8 拍，已完成 0 拍')).toBeInTheDocument();
  expect(scene.built).toBe(1);

  // beat 0: a perfect strike on the hit button, one tap only
  round.runTo(round.beatAt(0));
  fireEvent.click(hitButton());
  expect(feedbackSlot()).toHaveTextContent('正中鼓点');
  expect(root()).toHaveClass('perfect');
  expect(screen.getByLabelText('得分 100')).toBeInTheDocument();
  expect(thumps()).toHaveLength(1);
  expect(thumps()[0].frequency.events[0].value).toBe(118);
  round.runTo(round.beatAt(0) + 16);
  expect(lastPose().sticks[1].tip.y).toBeLessThan(1.76 + 0.3);

  // beat 1: a far strike 120 ms early on the play area, the left stick answers
  round.runTo(round.beatAt(1) - 120);
  fireEvent.click(screen.getByRole('main'));
  expect(feedbackSlot()).toHaveTextContent('明显早了');
  expect(screen.getByLabelText('得分 140')).toBeInTheDocument();
  expect(thumps()[1].frequency.events[0].value).toBe(96);
  round.runTo(round.beatAt(1) - 100);
  expect(lastPose().sticks[0].tip.y).toBeLessThan(1.76 + 0.3);

  // beat 2 passes untouched: no strike, no thump, its line stays 850 ms
  const strikeAt = lastPose().time;
  let shownAt = round.beatAt(2) + 400;
  while (!feedbackSlot().textContent?.includes('漏拍')) {
    shownAt += 4;
    round.runTo(shownAt);
  }
  expect(shownAt).toBeGreaterThan(round.beatAt(2) + 500);
  expect(thumps()).toHaveLength(2);
  round.runTo(shownAt + 800);
  expect(feedbackSlot()).toHaveTextContent('漏拍');
  round.runTo(shownAt + 900);
  expect(feedbackSlot()).toBeEmptyDOMElement();
  expect(lastPose().envelope).toBe(0);
  expect(lastPose().time).toBeGreaterThan(strikeAt);

  // an extra tap right after beat 4 was taken strikes with the miss thump
  round.runTo(round.beatAt(4));
  fireEvent.click(hitButton());
  round.runTo(round.beatAt(4) + 20);
  fireEvent.click(hitButton());
  expect(feedbackSlot()).toHaveTextContent('多拍了');
  expect(thumps()).toHaveLength(4);
  expect(root()).toHaveClass('miss');

  round.runTo(round.beatAt(7) + 1800);
  expect(finish).toHaveBeenCalledTimes(1);
  const [trials, startedAt] = finish.mock.calls[0];
  expect(trials.map((t: { timingErrorMs: number }) => t.timingErrorMs)).toEqual([0, -120, 500, 500, 0, 500, 500, 500]);
  expect(Object.keys(trials[0]).sort()).toEqual(
    ['answeredAt', 'correct', 'expectedAtMs', 'id', 'inputSource', 'reactionTimeMs', 'tapAtMs', 'timingErrorMs'].sort(),
  );
  expect(new Date(startedAt).toISOString()).toBe(startedAt);
  expect(scene.disposed).toBe(0);
});

it('opens no audio context for the thump at effects volume 0', async () => {
  const { element } = game({ effectsVolume: 0 });
  const round = await startRound(element, BPM);
  const contexts = FakeAudioContext.instances.length;
  round.runTo(round.beatAt(0));
  fireEvent.click(hitButton());
  expect(feedbackSlot()).toHaveTextContent('正中鼓点');
  expect(FakeAudioContext.instances).toHaveLength(contexts);
});

it('walks the phrases and the phrase dots with the beats', async () => {
  const { element } = game({ bpm: 240, durationSeconds: 0 });
  const round = await startRound(element, 240);
  const title = () => document.querySelector('.drum-title h2');
  const lit = () => document.querySelector('.drum-phrase-dot.lit');
  const at = (beat: number) => round.runTo(round.beatAt(beat - 1) + 5);
  expect(screen.getByLabelText('第 0 拍')).toBeInTheDocument();
  at(1);
  expect([title()?.textContent, lit()?.textContent]).toEqual(['木鼓练习', '1']);
  at(2);
  expect(lit()).toHaveTextContent('2');
  at(8);
  expect([title()?.textContent, lit()?.textContent]).toEqual(['木鼓练习', '4']);
  at(9);
  expect([title()?.textContent, lit()?.textContent]).toEqual(['光影合奏', '1']);
  at(17);
  expect(title()).toHaveTextContent('暮色鼓阵');
  at(25);
  expect(title()).toHaveTextContent('木鼓练习');
  expect(screen.getByLabelText('第 25 拍')).toBeInTheDocument();
});

it('takes key taps, pauses from its button and leaves through the pause dialog', async () => {
  const { element, cancel, finish } = game();
  const round = await startRound(element, BPM);
  round.runTo(round.beatAt(0));
  pressSpace();
  expect(feedbackSlot()).toHaveTextContent('正中鼓点');

  fireEvent.click(screen.getByRole('button', { name: 'Ⅱ 暂停' }));
  expect(document.querySelector('.training-screen')).toHaveAttribute('data-paused', 'true');
  const frozen = lastPose().time;
  round.runTo(round.beatAt(0) + 400);
  expect(lastPose().time).toBe(frozen);
  // keys are off while paused
  pressSpace();
  expect(screen.getByText('已命中').previousSibling).toHaveTextContent('1');
  act(() => {
    fireEvent.click(screen.getByRole('button', { name: '放弃本局并返回' }));
  });
  expect(cancel).toHaveBeenCalledTimes(1);
  expect(finish).not.toHaveBeenCalled();
});
