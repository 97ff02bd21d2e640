import { screen } from '@testing-library/react';
import { ContinueGame } from './ContinueGame';
import { installGameClock, restoreGameClock, startRound } from '../../gameKit/testing/playRound';

beforeEach(installGameClock);
afterEach(restoreGameClock);

it('goes silent on the silent beats, summarises the stretch and saves only its trials', async () => {
  const finish = vi.fn();
  const round = await startRound(
    <ContinueGame startLevel={1} bpm={60} durationSeconds={14} soundMode="classic" musicVolume={100} cancel={vi.fn()} finish={finish} />,
    60,
  );
  const slot = () => document.querySelector('.rp-sync-fb-slot') as HTMLElement;
  expect(document.querySelector('.rp-sync-combo-placeholder')).toBeInTheDocument();
  expect(screen.queryByLabelText(/^连击/)).toBeNull();

  for (let k = 0; k < 8; k += 1) {
    round.runTo(round.beatAt(k) + 20);
    round.press();
  }
  expect(slot()).toHaveTextContent('对准');
  expect(round.screenRoot()).not.toHaveClass('silent');

  // half a beat before beat 8 the display turns silent
  round.runTo(round.beatAt(8) - 490);
  expect(round.screenRoot()).toHaveClass('silent');
  expect(screen.getByText('继续拍')).toHaveClass('rp-continue-cue');
  expect(document.querySelector('.rp-sync-ball')).toBeNull();
  expect(document.querySelector('.rp-beats')).toBeNull();
  expect(slot()).toBeEmptyDOMElement();

  round.runTo(round.beatAt(8) + 30);
  round.press();
  expect(slot()).toBeEmptyDOMElement();
  round.runTo(round.beatAt(9) - 40);
  round.press();
  // beat 10 left unanswered
  round.runTo(round.beatAt(11) + 10);
  round.press();
  expect(slot().querySelector('.rp-continue-summary')).toHaveTextContent('3/4 在拍上 · 节奏很稳');
  expect(slot().querySelector('.rp-continue-summary')).toHaveClass('good');

  round.runTo(round.beatAt(11) + 500);
  expect(round.screenRoot()).not.toHaveClass('silent');
  expect(screen.getByLabelText('剩余 2 拍，已完成 12 拍')).toBeInTheDocument();
  round.runTo(round.beatAt(11) + 2620);
  expect(slot().querySelector('.rp-continue-summary')).toBeNull();

  round.runTo(round.beatAt(13) + 1800);
  expect(finish).toHaveBeenCalledTimes(1);
  const [trials] = finish.mock.calls[0];
  expect(trials.map((t: { timingErrorMs: number; inputSource: string }) => [t.timingErrorMs, t.inputSource])).toEqual([
    [30, 'screen'], [-40, 'screen'], [500, 'none'], [10, 'screen'],
  ]);
});
