// The colour-cue game's block of the training settings: task, tempo, round
// length, presets and the finer settings. Any manual change ends a replay and
// marks the settings as custom; the first validation message shows below.
import type { Dispatch, ReactNode, SetStateAction } from 'react';
import { ColorMonster } from './ColorMonster';
import {
  colorById, colorDifficultyOptions, colorDifficultyPreset, colorLevels, colorPalette, colorTargetPercents, colorTaskOf,
  colorTasks, type ColorSettings, type ColorTask,
} from './colorModel';
import { validateColorSettings } from './colorValidation';
import './ColorSettingsPanel.css';

export interface ColorSettingsPanelProps {
  config: ColorSettings;
  setConfig: Dispatch<SetStateAction<ColorSettings>>;
  bpm: number;
  setBpm: (bpm: number) => void;
  seconds: number;
  setSeconds: (seconds: number) => void;
}

type Patch = Partial<Record<keyof ColorSettings, unknown>>;

const REACTION_MAX_BPM = 120;
const quickLengths = [30, 60, 120];

/** Merges a manual change: the settings become custom and stop replaying. */
export function customColorChange(previous: ColorSettings, patch: Patch, remove: string[] = []): ColorSettings {
  const next: ColorSettings = { ...previous, ...patch, difficulty: 'custom' } as ColorSettings;
  delete next.replaySeed;
  for (const key of remove) delete next[key];
  return next;
}

/** Adds a colour at the end or removes it; the last colour cannot go. */
export function toggledPalette(settings: ColorSettings, id: string): Patch | null {
  const palette = settings.palette ?? colorPalette.map((c) => c.id);
  const next = palette.includes(id) ? palette.filter((c) => c !== id) : [...palette, id];
  if (next.length === 0) return null;
  const target = settings.target !== undefined && next.includes(settings.target) ? settings.target : next[0];
  return { palette: next, target };
}

const numberOf = (text: string) => (text.trim() === '' ? 0 : Number(text));

function Choice({ pressed, onClick, children }: { pressed: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <button type="button" className={pressed ? 'selected' : undefined} aria-pressed={pressed} onClick={onClick}>
      {children}
    </button>
  );
}

export function ColorSettingsPanel({ config, setConfig, bpm, setBpm, seconds, setSeconds }: ColorSettingsPanelProps) {
  const task = colorTaskOf(config);
  const palette = config.palette ?? colorPalette.map((c) => c.id);
  const inPalette = colorPalette.filter((c) => palette.includes(c.id));
  const maxBpm = task === 'reaction' ? REACTION_MAX_BPM : 240;
  const message = validateColorSettings(config, bpm, seconds);

  const change = (patch: Patch, remove: string[] = []) => setConfig((previous) => customColorChange(previous, patch, remove));

  const chooseTask = (value: ColorTask) => {
    if (value === 'select') change({ task: value, mode: 'react', colorMode: 'fixed', alternateRules: false });
    else change({ task: value });
    if (value === 'reaction' && bpm > REACTION_MAX_BPM) setBpm(REACTION_MAX_BPM);
  };

  const applyPreset = (value: string) => {
    const result = colorDifficultyPreset(config, value);
    setConfig(result.config);
    setBpm(result.bpm);
    setSeconds(result.seconds);
  };

  const targetSelect = (label: string) => (
    <label className="color-settings-row">
      <span>{label}</span>
      <select className="cv-select" aria-label={label} value={config.target} onChange={(event) => change({ target: event.target.value })}>
        {inPalette.map((c) => (
          <option key={c.id} value={c.id}>
            {c.label}
          </option>
        ))}
      </select>
    </label>
  );

  const percents = [...new Set([...colorTargetPercents, ...(config.targetPercent !== undefined ? [config.targetPercent] : [])])].sort(
    (a, b) => a - b,
  );

  return (
    <section className="color-settings cv-card" aria-label="毛球节拍设置">
      <div className="color-settings-tasks" role="group" aria-label="训练任务">
        {colorTasks.map((t) => (
          <Choice key={t.value} pressed={task === t.value} onClick={() => chooseTask(t.value)}>
            <strong>{t.title}</strong>
            <small>{t.detail}</small>
          </Choice>
        ))}
      </div>

      {task === 'select' && config.colorMode === 'fixed' && targetSelect('目标颜色')}

      <label className="color-settings-row">
        <span>{task === 'reaction' ? '每分钟线索次数' : '每分钟拍数（BPM）'}</span>
        <input type="number" min={20} max={maxBpm} step={1} value={bpm} onChange={(event) => setBpm(numberOf(event.target.value))} />
      </label>
      <input
        type="range"
        aria-label="速度滑杆"
        min={20}
        max={maxBpm}
        step={1}
        value={bpm}
        onChange={(event) => setBpm(numberOf(event.target.value))}
      />

      <div className="color-settings-row">
        <label>
          <span>训练时长（秒）</span>
          <input
            type="number"
            min={10}
            max={3600}
            step={1}
            placeholder="不限时"
            value={seconds === 0 ? '' : seconds}
            onChange={(event) => setSeconds(numberOf(event.target.value))}
          />
        </label>
        <div className="color-settings-quick">
          {quickLengths.map((length) => (
            <Choice key={length} pressed={seconds === length} onClick={() => setSeconds(length)}>
              {length} 秒
            </Choice>
          ))}
          <Choice pressed={seconds === 0} onClick={() => setSeconds(0)}>
            不限时
          </Choice>
        </div>
      </div>

      <details className="color-settings-more">
        <summary>更多设置</summary>

        <div className="color-settings-presets" role="group" aria-label="毛球难度预设">
          {colorDifficultyOptions.map((o) => (
            <Choice key={o.value} pressed={config.difficulty === o.value} onClick={() => applyPreset(o.value)}>
              <strong>{o.title}</strong>
              <small>{o.detail}</small>
            </Choice>
          ))}
          <p className="color-settings-note">{config.difficulty === 'custom' ? '当前为自定义参数' : '内容关卡与速度仍可分别调整'}</p>
        </div>

        <div className="color-settings-row" role="group" aria-label="练习方式">
          <span>练习方式</span>
          <Choice pressed={config.play !== 'practice'} onClick={() => change({ play: 'challenge' })}>
            逐关挑战
          </Choice>
          <Choice pressed={config.play === 'practice'} onClick={() => change({ play: 'practice' })}>
            自由练习
          </Choice>
        </div>

        {task !== 'sync' && (
          <div className="color-settings-row" role="group" aria-label="拍击规则">
            <span>拍击规则</span>
            <Choice pressed={config.mode !== 'inhibit'} onClick={() => change({ mode: 'react' })}>
              遇到目标拍
            </Choice>
            <Choice pressed={config.mode === 'inhibit'} onClick={() => change({ mode: 'inhibit' })}>
              遇到目标停
            </Choice>
          </div>
        )}

        {task === 'select' && (
          <div className="color-settings-row" role="group" aria-label="目标色比例">
            <span>目标色比例</span>
            <Choice pressed={config.targetPercent === undefined} onClick={() => change({}, ['targetPercent'])}>
              智能调节
            </Choice>
            {percents.map((p) => (
              <Choice key={p} pressed={config.targetPercent === p} onClick={() => change({ targetPercent: p })}>
                {p}%
              </Choice>
            ))}
          </div>
        )}

        {task !== 'sync' && config.level === 10 && (
          <label className="color-settings-row">
            <input
              type="checkbox"
              checked={config.alternateRules !== false}
              onChange={(event) => (event.target.checked ? change({}, ['alternateRules']) : change({ alternateRules: false }))}
            />
            <span>每 16 拍切换拍停规则</span>
          </label>
        )}

        {task === 'reaction' ? (
          <label className="color-settings-row">
            <span>最长反应窗口（ms）</span>
            <input
              type="number"
              min={250}
              max={2500}
              step={50}
              value={config.reactionWindowMs ?? 1000}
              onChange={(event) => change({ reactionWindowMs: numberOf(event.target.value) })}
            />
          </label>
        ) : (
          <label className="color-settings-row">
            <span>跟拍允许偏差（ms）</span>
            <input
              type="number"
              min={60}
              max={400}
              step={10}
              value={config.toleranceMs ?? 180}
              onChange={(event) => change({ toleranceMs: numberOf(event.target.value) })}
            />
          </label>
        )}

        <div className="color-settings-levels" role="group" aria-label="选择关卡">
          {colorLevels.map((l) => (
            <Choice key={l.level} pressed={config.level === l.level} onClick={() => change({ level: l.level })}>
              <b>{String(l.level).padStart(2, '0')}</b>
              <strong>{l.name}</strong>
              <small>{l.detail}</small>
            </Choice>
          ))}
        </div>

        <div className="color-settings-row" role="group" aria-label="呈现位置">
          <span>呈现位置</span>
          <Choice pressed={config.randomPositions !== true} onClick={() => change({ randomPositions: false })}>
            逐格练习
          </Choice>
          <Choice pressed={config.randomPositions === true} onClick={() => change({ randomPositions: true })}>
            随机位置
          </Choice>
        </div>

        <div className="color-settings-row" role="group" aria-label="目标颜色方式">
          <span>目标颜色</span>
          <Choice pressed={config.colorMode === 'fixed'} onClick={() => change({ colorMode: 'fixed' })}>
            手动选择
          </Choice>
          <Choice pressed={config.colorMode === 'randomStart'} onClick={() => change({ colorMode: 'randomStart' })}>
            开场随机
          </Choice>
          <Choice
            pressed={config.colorMode !== 'fixed' && config.colorMode !== 'randomStart'}
            onClick={() => change({ colorMode: 'dynamic' })}
          >
            训练中换色
          </Choice>
        </div>

        {task !== 'select' && config.colorMode === 'fixed' && targetSelect('指定目标')}

        {config.play === 'practice' && config.colorMode !== 'fixed' && config.colorMode !== 'randomStart' && (
          <label className="color-settings-row">
            <span>每隔多少拍换色</span>
            <input
              type="number"
              min={4}
              max={64}
              step={4}
              value={config.switchEvery ?? 8}
              onChange={(event) => change({ switchEvery: numberOf(event.target.value) })}
            />
          </label>
        )}

        <div className="color-settings-palette" role="group" aria-label="可用颜色">
          <span>可用颜色</span>
          {colorPalette.map((c) => {
            const chosen = palette.includes(c.id);
            return (
              <button
                key={c.id}
                type="button"
                aria-pressed={chosen}
                className={chosen ? 'selected' : undefined}
                onClick={() => {
                  const patch = toggledPalette(config, c.id);
                  if (patch) change(patch);
                }}
              >
                <ColorMonster color={c.id} />
                <span className="color-dot" style={{ background: colorById(c.id)?.hex }} />
                {c.label}
                <b>{chosen ? '✓' : '+'}</b>
              </button>
            );
          })}
        </div>

        <div className="color-settings-row" role="group" aria-label="响应方式">
          <span>响应方式</span>
          <Choice pressed={config.input !== 'sides'} onClick={() => change({ input: 'single' })}>
            任一手／脚拍击
          </Choice>
          <Choice pressed={config.input === 'sides'} onClick={() => change({ input: 'sides' })}>
            左右手／脚对应
          </Choice>
        </div>

        <div className="color-settings-row" role="group" aria-label="判定声音">
          <span>判定声音</span>
          <Choice pressed={config.feedbackSound !== false} onClick={() => change({ feedbackSound: true })}>
            开启
          </Choice>
          <Choice pressed={config.feedbackSound === false} onClick={() => change({ feedbackSound: false })}>
            关闭
          </Choice>
        </div>
      </details>

      {message && (
        <p className="color-settings-message" role="alert">
          {message}
        </p>
      )}
    </section>
  );
}
