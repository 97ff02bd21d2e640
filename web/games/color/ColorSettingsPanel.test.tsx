import { fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { defaultColorSettings, normalizeColorSettings, type ColorSettings } from './colorModel';
import { ColorSettingsPanel } from './ColorSettingsPanel';

vi.mock('./furCanvas', () => ({
  FUR_SIZE: 384,
  getFurCanvas: () => undefined,
  prepareFurCanvases: () => new Promise<void>(() => undefined),
}));

interface State {
  config: ColorSettings;
  bpm: number;
  seconds: number;
}

function setup(config: Partial<ColorSettings> = {}, bpm = 60, seconds = 60) {
  const state: State = { config: normalizeColorSettings({ ...defaultColorSettings, ...config }), bpm, seconds };
  function Host() {
    const [c, setC] = useState<ColorSettings>(state.config);
    const [b, setB] = useState(bpm);
    const [s, setS] = useState(seconds);
    state.config = c;
    state.bpm = b;
    state.seconds = s;
    return <ColorSettingsPanel config={c} setConfig={setC} bpm={b} setBpm={setB} seconds={s} setSeconds={setS} />;
  }
  render(<Host />);
  return state;
}

const press = (group: string, name: RegExp | string) =>
  fireEvent.click(within(screen.getByRole('group', { name: group })).getByRole('button', { name }));

describe('ColorSettingsPanel', () => {
  it.each([
    { bpm: 150, after: 120 },
    { bpm: 90, after: 90 },
  ])('holds the reaction tempo to 120 (from $bpm)', ({ bpm, after }) => {
    const state = setup({}, bpm);
    press('训练任务', /反应力/);
    expect(state.config.task).toBe('reaction');
    expect(state.bpm).toBe(after);
    expect(screen.getByText('每分钟线索次数')).toBeInTheDocument();
  });

  it('sets the rule and a fixed target with the self-control task', () => {
    const state = setup({ colorMode: 'dynamic' });
    press('训练任务', /自制力/);
    expect(state.config).toMatchObject({ task: 'select', mode: 'react', colorMode: 'fixed', alternateRules: false, difficulty: 'custom' });
    fireEvent.change(screen.getByRole('combobox', { name: '目标颜色' }), { target: { value: 'blue' } });
    expect(state.config.target).toBe('blue');
  });

  it('marks a manual change as custom and ends a replay; presets set their own difficulty', () => {
    const state = setup({ replaySeed: 77 });
    press('毛球难度预设', /进阶/);
    expect(state.config).toMatchObject({ difficulty: 'advanced', level: 5, task: 'select', input: 'sides' });
    expect(state.config).not.toHaveProperty('replaySeed');
    expect(state.bpm).toBe(72);
    expect(state.seconds).toBe(60);
    expect(screen.getByText('内容关卡与速度仍可分别调整')).toBeInTheDocument();
    state.config.replaySeed = 5;
    press('选择关卡', /^03/);
    expect(state.config).toMatchObject({ level: 3, difficulty: 'custom' });
    expect(state.config).not.toHaveProperty('replaySeed');
    expect(screen.getByText('当前为自定义参数')).toBeInTheDocument();
  });

  it('keeps the last colour and moves the target off a removed one', () => {
    const state = setup({ palette: ['rose'], target: 'rose' });
    press('可用颜色', /玫红色/);
    expect(state.config.palette).toEqual(['rose']);
    press('可用颜色', /蓝色/);
    expect(state.config.palette).toEqual(['rose', 'blue']);
    press('可用颜色', /玫红色/);
    expect(state.config).toMatchObject({ palette: ['blue'], target: 'blue' });
  });

  it('offers a stored target share between the fixed ones', () => {
    setup({ task: 'select', targetPercent: 35 });
    const labels = within(screen.getByRole('group', { name: '目标色比例' })).getAllByRole('button').map((b) => b.textContent);
    expect(labels).toEqual(['智能调节', '25%', '35%', '50%', '75%']);
  });

  it('passes empty number fields on as 0 and shows the first validation message', () => {
    const state = setup();
    fireEvent.change(screen.getByRole('spinbutton', { name: '每分钟拍数（BPM）' }), { target: { value: '' } });
    expect(state.bpm).toBe(0);
    expect(screen.getByRole('alert')).toHaveTextContent('速度请设为 20～240 BPM。');
    fireEvent.change(screen.getByRole('slider', { name: '速度滑杆' }), { target: { value: '80' } });
    fireEvent.change(screen.getByRole('spinbutton', { name: '训练时长（秒）' }), { target: { value: '' } });
    expect(state.seconds).toBe(0);
    expect(screen.getByRole('alert')).toHaveTextContent('闯关需要设置结束时间；不限时可在自由练习中使用。');
    fireEvent.click(screen.getByRole('button', { name: '120 秒' }));
    expect(state.seconds).toBe(120);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('switches the level-10 rule alternation', () => {
    const state = setup({ task: 'select', level: 10 });
    const box = screen.getByRole('checkbox', { name: '每 16 拍切换拍停规则' });
    expect(box).toBeChecked();
    fireEvent.click(box);
    expect(state.config.alternateRules).toBe(false);
    fireEvent.click(screen.getByRole('checkbox', { name: '每 16 拍切换拍停规则' }));
    expect(state.config).not.toHaveProperty('alternateRules');
  });
});
