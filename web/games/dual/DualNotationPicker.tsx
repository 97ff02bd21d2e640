// The notation part of the two-hand settings: each hand's note value, the
// common combinations and a four-beat preview.
import type { Hand } from '../../engine/keyBindings';
import { dualNoteByValue, dualNotes, type DualNote, type DualRhythmConfig } from './dualRhythmConfig';
import { HANDS, handName } from './dualHandLabels';
import { dualNoteCombinations, previewDots } from './dualSettingsModel';

export interface DualNotationPickerProps {
  config: DualRhythmConfig;
  bpm: number;
  patch: (fields: Partial<DualRhythmConfig>) => void;
}

function FourBeatPreview({ left, right }: { left: DualNote; right: DualNote }) {
  const description = `四拍预览：左手${left.label}，每拍 ${left.subdivision} 下；右手${right.label}，每拍 ${right.subdivision} 下；两手在每拍起点同时击打。`;
  const track = (hand: Hand, note: DualNote) => (
    <div className={`dual-preview-track ${hand}`}>
      {previewDots(note.subdivision).map((dot, n) => (
        <span key={n} className={`dual-preview-dot${dot.onBeat ? ' on-beat' : ''}`} style={{ left: `${dot.left}%` }} />
      ))}
    </div>
  );
  return (
    <section className="dual-preview" aria-label="四拍节奏预览">
      <header>
        <strong>节奏预览</strong>
        <small>
          每拍 {left.subdivision}：{right.subdivision}
        </small>
      </header>
      <figure role="img" aria-label={description}>
        <div className="dual-preview-labels" aria-hidden="true">
          <span>四分音符拍</span>
          <span className="left">
            左手 <small>{left.label}</small>
          </span>
          <span className="right">
            右手 <small>{right.label}</small>
          </span>
        </div>
        <div className="dual-preview-timeline" aria-hidden="true">
          <div className="dual-preview-numbers">
            {[1, 2, 3, 4].map((beat) => (
              <span key={beat} style={{ left: `${(beat - 1) * 25}%` }}>
                {beat}
              </span>
            ))}
          </div>
          {[0, 25, 50, 75, 100].map((at) => (
            <span key={at} className="dual-preview-beat-line" style={{ left: `${at}%` }} />
          ))}
          {track('left', left)}
          {track('right', right)}
        </div>
      </figure>
    </section>
  );
}

export function DualNotationPicker({ config, bpm, patch }: DualNotationPickerProps) {
  const notes: Record<Hand, DualNote> = { left: dualNoteByValue(config.leftNote), right: dualNoteByValue(config.rightNote) };
  return (
    <div className="dual-notation">
      <div className="dual-notation-head">
        <div>
          <h3>双手基本功</h3>
          <p>一拍 = 一个四分音符，两只手共用 {bpm} BPM。</p>
        </div>
        <button type="button" className="dual-swap" onClick={() => patch({ leftNote: config.rightNote, rightNote: config.leftNote })}>
          <span aria-hidden="true">⇄</span> 左右节奏互换
        </button>
      </div>

      <div className="dual-note-pickers">
        {HANDS.map((hand) => (
          <fieldset key={hand} className={`dual-note-picker ${hand}`}>
            <legend>{hand === 'left' ? '左手音符' : '右手音符'}</legend>
            {dualNotes.map((note) => {
              const on = notes[hand].value === note.value;
              return (
                <button
                  key={note.value}
                  type="button"
                  className={on ? 'on' : undefined}
                  aria-pressed={on}
                  aria-label={`${handName(hand)}：${note.label}，每拍 ${note.subdivision} 下`}
                  onClick={() => patch(hand === 'left' ? { leftNote: note.value } : { rightNote: note.value })}
                >
                  <span className="dual-note-symbol" aria-hidden="true">
                    {note.symbol}
                  </span>
                  <span>{note.label}</span>
                  <small>每拍 {note.subdivision} 下</small>
                </button>
              );
            })}
          </fieldset>
        ))}
      </div>

      <section className="dual-combos" aria-label="常用节奏组合">
        <header>
          <strong>常用组合</strong>
          <small>按左手：右手排列</small>
        </header>
        <div className="dual-combo-buttons">
          {dualNoteCombinations.map((combo) => {
            const l = dualNoteByValue(combo.left).subdivision;
            const r = dualNoteByValue(combo.right).subdivision;
            const on = notes.left.value === combo.left && notes.right.value === combo.right;
            return (
              <button
                key={combo.label}
                type="button"
                className={on ? 'on' : undefined}
                aria-pressed={on}
                aria-label={`${combo.label}，左手每拍 ${l} 下，右手每拍 ${r} 下`}
                onClick={() => patch({ leftNote: combo.left, rightNote: combo.right })}
              >
                <strong>
                  {l}：{r}
                </strong>
                <small>{combo.label}</small>
              </button>
            );
          })}
        </div>
      </section>

      <details className="dual-preview-section">
        <summary>节奏预览</summary>
        <FourBeatPreview left={notes.left} right={notes.right} />
      </details>
    </div>
  );
}
