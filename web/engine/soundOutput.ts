// Whether the computer has anywhere to play the program's sound. Without it a
// round or an assessment would run in silence, and the user is told so before
// it starts. Outside the desktop program, or when the host cannot answer, the
// sound is taken to be there.
import { useEffect, useState } from 'react';
import { getHost } from '../host/bridge';
import { invokeOn } from '../host/invoke';

export type SoundOutput = 'checking' | 'present' | 'missing';

export const NO_SOUND_ROUND = '没有找到声音输出设备，这一轮会听不到节拍声。请接上音箱或耳机、打开电脑的声音后再开始；也可以不听声音继续。';
export const NO_SOUND_ASSESSMENT = '没有找到声音输出设备：听不到鼓点的评估结果不可信。请接上音箱或耳机、打开电脑的声音后再开始评估。';

export async function checkSoundOutput(): Promise<Exclude<SoundOutput, 'checking'>> {
  const host = getHost();
  if (!host) return 'present';
  try {
    return (await invokeOn(host, 'has_audio_output')) === false ? 'missing' : 'present';
  } catch {
    return 'present';
  }
}

/** Asked once when the component mounts. */
export function useSoundOutput(): SoundOutput {
  const [output, setOutput] = useState<SoundOutput>('checking');
  useEffect(() => {
    let live = true;
    void checkSoundOutput().then((answer) => {
      if (live) setOutput(answer);
    });
    return () => {
      live = false;
    };
  }, []);
  return output;
}
