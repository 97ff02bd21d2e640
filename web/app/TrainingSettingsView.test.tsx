import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import type { ColorSettings } from '../games/color/colorModel';
import { defaultDualConfig } from '../games/dual/dualRhythmConfig';
import { initialGameConfigs, setGameLoader } from './gameRegistry';
import { levelProgress } from './levels';

const defaultColorSettings = initialGameConfigs().rhythmColor as ColorSettings; // nothing stored: the defaults
import type { PlayMode } from './rootSettings';
import FakeBeatGame from './testing/FakeBeatGame';
import { record, trialsAt } from '../records/testing/testRecords';
import TrainingSettingsView, { type TrainingSettingsViewProps } from './TrainingSettingsView';

beforeEach(() => setGameLoader('beatHit', async () => ({ default: FakeBeatGame })));
afterEach(() => setGameLoader('beatHit', undefined));

function Harness({ initial, spies }: { initial: Partial<TrainingSettingsViewProps>; spies: { start: () => void; startLevel: (n: number) => void } }) {
  const [level, setLevel] = useState(initial.level ?? 2);
  const [rhythmBpm, setRhythmBpm] = useState(initial.rhythmBpm ?? 54);
  const [rhythmDuration, setRhythmDuration] = useState(initial.rhythmDuration ?? 60);
  const [playMode, setPlayMode] = useState<PlayMode>(initial.playMode ?? 'free');
  const [smartTempo, setSmartTempo] = useState(initial.smartTempo ?? true);
  const task = initial.task ?? 'rhythm';
  const [config, setConfig] = useState(() => ('gameConfig' in initial ? initial.gameConfig : initialGameConfigs()[task]));
  const [volumes, setVolumes] = useState({ music: 300, effects: 300 });
  return (
    <TrainingSettingsView
      task={task}
      gameConfig={config}
      setGameConfig={setConfig}
      level={level}
      setLevel={setLevel}
      rhythmBpm={rhythmBpm}
      setRhythmBpm={setRhythmBpm}
      rhythmDuration={rhythmDuration}
      setRhythmDuration={setRhythmDuration}
      rhythmSoundMode="classic"
      setRhythmSoundMode={() => {}}
      audioVolumes={volumes}
      setAudioVolumes={setVolumes}
      start={spies.start}
      topBar={null}
      playMode={playMode}
      setPlayMode={setPlayMode}
      smartTempo={smartTempo}
      setSmartTempo={setSmartTempo}
      adaptiveHint={initial.adaptiveHint ?? ''}
      levels={initial.levels ?? levelProgress([], task)}
      startLevel={spies.startLevel}
    />
  );
}

function show(initial: Partial<TrainingSettingsViewProps> = {}) {
  const spies = { start: vi.fn(), startLevel: vi.fn() };
  render(<Harness initial={initial} spies={spies} />);
  return spies;
}

describe('level mode', () => {
  it('shows only the mode switch and the level map; a new player starts at level 1', async () => {
    const { startLevel } = show({ playMode: 'levels' });
    expect(screen.getByRole('region', { name: '训练设置' })).toBeInTheDocument();
    expect(screen.queryByRole('slider', { name: '节拍速度' })).toBeNull();
    expect(screen.queryByText('时长')).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: '开始第 1 关' }));
    expect(startLevel).toHaveBeenCalledWith(1);
  });

  it('opens on the highest unlocked level, and a lower one can still be picked', async () => {
    const starred = [1, 2, 3].map((n) => record({ rhythmLevel: n, trials: trialsAt(95, 20) }));
    const { startLevel } = show({ playMode: 'levels', levels: levelProgress(starred, 'rhythm') });
    expect(screen.getByRole('button', { name: '开始第 4 关' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /第 2 关，/ }));
    await userEvent.click(screen.getByRole('button', { name: '开始第 2 关' }));
    expect(startLevel).toHaveBeenCalledWith(2);
  });
});

describe('free practice', () => {
  it('keeps the tempo within 40..120 BPM', async () => {
    show({ rhythmBpm: 120 });
    await userEvent.click(screen.getByRole('button', { name: '加快 1 拍' }));
    expect(screen.getByRole('slider', { name: '节拍速度' })).toHaveValue('120');
    await userEvent.click(screen.getByRole('button', { name: /舒缓/ }));
    await userEvent.click(screen.getByRole('button', { name: '减慢 1 拍' }));
    expect(screen.getByRole('slider', { name: '节拍速度' })).toHaveValue('53');
  });

  it('counts the beats of the chosen length, or says the round is open-ended', async () => {
    show({ rhythmBpm: 72, rhythmDuration: 60 });
    expect(screen.getByText('约 72 拍')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '不限时' }));
    expect(screen.getByText('正计时，手动结束')).toBeInTheDocument();
  });

  it('shows the perfect window of the difficulty', async () => {
    show({ level: 2 });
    expect(screen.getByText('完美窗口 ±50 毫秒')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '高级' }));
    expect(screen.getByText('完美窗口 ±30 毫秒')).toBeInTheDocument();
  });

  it('shows a hint only while smart tempo is on', async () => {
    show({ adaptiveHint: '训练处方：放慢一点' });
    expect(screen.getByText('训练处方：放慢一点')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('switch', { name: '智能调速' }));
    expect(screen.queryByText('训练处方：放慢一点')).toBeNull();
  });
});

describe('two-hand practice', () => {
  it('free play shows no tempo, length or difficulty; guided practice hides only the length', async () => {
    show({ task: 'rhythmDual', gameConfig: { ...defaultDualConfig, practiceMode: 'freePlay' } });
    expect(screen.getByRole('button', { name: '开始自由练习' })).toBeInTheDocument();
    expect(screen.getByText('按自己的节奏，想敲就敲。')).toBeInTheDocument();
    expect(screen.queryByRole('slider', { name: '节拍速度' })).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: /带练/ }));
    expect(screen.getByRole('slider', { name: '节拍速度' })).toBeInTheDocument();
    expect(screen.queryByText(/约 \d+ 拍/)).toBeNull();
    expect(screen.getByText(/完美窗口/)).toBeInTheDocument();
  });
});

describe('sound and device drawer', () => {
  it('closing the drawer stops every key capture', async () => {
    show();
    const captureStops = vi.fn();
    window.addEventListener('rhythm-input-capture-start', captureStops);
    await userEvent.click(screen.getByRole('button', { name: '声音与设备 ›' }));
    expect(screen.getByRole('complementary', { name: '声音与设备' })).toBeInTheDocument();
    expect(screen.getByText('节拍音量')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '关闭' }));
    expect(screen.queryByRole('complementary', { name: '声音与设备' })).toBeNull();
    expect(captureStops).toHaveBeenCalledTimes(1);
    window.removeEventListener('rhythm-input-capture-start', captureStops);
  });

  it('the colour game names its volumes its own way and asks for two hands from level 9', async () => {
    show({ task: 'rhythmColor', gameConfig: { ...defaultColorSettings, level: 9 } });
    await userEvent.click(screen.getByRole('button', { name: '声音与设备 ›' }));
    expect(screen.getByText('鼓点音量')).toBeInTheDocument();
    expect(screen.getByText('反馈音量')).toBeInTheDocument();
    expect(screen.queryByText('节拍音色')).toBeNull();
    expect(screen.queryByText('连击伴奏')).toBeNull();
  });
});
