import { render, screen } from '@testing-library/react';
import { restoreGameLoader, setGameLoader } from './gameRegistry';
import FakeBeatGame from './testing/FakeBeatGame';
import TrainingHost, { UNKNOWN_TASK_MESSAGE, type TrainingHostProps } from './TrainingHost';

// Every game a task the program does not know could have fallen to.
const games = ['beatHit', 'continueBeat', 'fruit', 'drum', 'sports', 'shooting', 'dual', 'guidedDual', 'freeDrum', 'color', 'drive'];

function show(task: string, gameConfig?: unknown) {
  const save = vi.fn();
  const cancel = vi.fn();
  const props: TrainingHostProps = {
    task,
    participantId: 'p1',
    gameConfig,
    level: 2,
    rhythmBpm: 54,
    rhythmDuration: 60,
    rhythmSoundMode: 'classic',
    audioVolumes: { music: 100, effects: 100 },
    cancel,
    save,
  };
  render(<TrainingHost {...props} />);
  return { save, cancel };
}

describe('a task no game of the program plays', () => {
  const loads = new Map(games.map((key) => [key, vi.fn(async () => ({ default: FakeBeatGame }))]));
  beforeEach(() => loads.forEach((load, key) => setGameLoader(key, load)));
  afterEach(() => games.forEach(restoreGameLoader));

  it.each([
    ['a newer program’s task', 'rhythmRowing', undefined],
    ['a name of an object’s own', 'constructor', undefined],
    ['an empty name', '', undefined],
    ['with two-hand settings at hand', 'rhythmRowing', { practiceMode: 'free' }],
  ])('%s is unavailable: no game loads, nothing is saved', async (_name, task, gameConfig) => {
    const { save, cancel } = show(task, gameConfig);
    expect(screen.getByRole('alert')).toHaveTextContent(UNKNOWN_TASK_MESSAGE);
    for (const load of loads.values()) expect(load).not.toHaveBeenCalled();
    screen.getByRole('button', { name: '返回' }).click();
    expect(cancel).toHaveBeenCalledTimes(1);
    expect(save).not.toHaveBeenCalled();
  });

  it('a known task still plays its own game', async () => {
    show('rhythmFruit');
    expect(await screen.findByText('game level 2 at 54 BPM for 60 s')).toBeInTheDocument();
    expect(loads.get('fruit')).toHaveBeenCalledTimes(1);
    expect(loads.get('dual')).not.toHaveBeenCalled();
  });
});
