import { useCallback, useRef, useState } from 'react';
import { renderCardImage } from './renderCardImage';
import { saveImageFile } from './saveImageFile';

export const SHARE_BUSY = '正在生成…';
export const SHARE_SAVED = '已保存，可以发给家长';
export const SHARE_FAILED = '生成失败，请再试一次';

export interface ShareCardAction {
  status: string;
  share: () => Promise<void>;
}

/** The "分享卡" action: one attempt at a time, its outcome as a status line. */
export function useShareCard(elementId: string, fileName: string): ShareCardAction {
  const [status, setStatus] = useState('');
  const busy = useRef(false);
  const share = useCallback(async () => {
    const element = document.getElementById(elementId);
    if (!element || busy.current) return;
    busy.current = true;
    setStatus(SHARE_BUSY);
    try {
      const bytes = await renderCardImage(element);
      const saved = await saveImageFile(bytes, fileName, '分享图片', 'png');
      setStatus(saved === null ? '' : SHARE_SAVED);
    } catch {
      setStatus(SHARE_FAILED);
    } finally {
      busy.current = false;
    }
  }, [elementId, fileName]);
  return { status, share };
}
